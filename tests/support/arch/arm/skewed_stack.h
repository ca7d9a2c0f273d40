// Runs a job with the stack pointer at a chosen distance below a 32-byte
// boundary, so that a kernel that kept a vector in a stack slot aligned
// beyond what every caller guarantees would fault. 32-bit ARM only; the
// x86 builds have their own.
#pragma once
#include <functional>

namespace zrk::testing {

// The skews to try step by this: the procedure call standard keeps the
// stack 8-byte aligned at every call, and no caller gives less.
constexpr unsigned kStackSkewStep = 8;

inline void RunSkewedJob(void* job) { (*static_cast<std::function<void()>*>(job))(); }

// Calls job() with sp `skew` bytes (a multiple of 8) below a 32-byte
// boundary at the call. r4 keeps the caller's sp across the call (the
// callee saves it); the operands are never in a clobbered register.
inline void CallWithSkewedStack(std::function<void()>& job, unsigned skew) {
  void (*entry)(void*) = &RunSkewedJob;
  void* argument = &job;
  __asm__ volatile(
      "mov r4, sp\n\t"
      "bic r5, r4, #31\n\t"
      "sub r5, r5, %[skew]\n\t"
      "mov sp, r5\n\t"
      "mov r0, %[argument]\n\t"
      "blx %[entry]\n\t"
      "mov sp, r4\n\t"
      : [entry] "+r"(entry), [skew] "+r"(skew), [argument] "+r"(argument)
      :
      : "r0", "r1", "r2", "r3", "r4", "r5", "r12", "lr", "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7",
        "memory", "cc");
}

}  // namespace zrk::testing
