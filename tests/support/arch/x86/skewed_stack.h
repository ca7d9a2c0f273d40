// Runs a job with the stack pointer at a chosen distance below a 32-byte
// boundary, as 32-bit Windows code that keeps only 4-byte alignment may
// call the plug-in. x86 (32-bit) only; the ARM build has its own.
#pragma once
#include <functional>

namespace zrk::testing {

// The skews to try step by this: the alignment that 32-bit x86 callers
// keep at the least.
constexpr unsigned kStackSkewStep = 4;

inline void RunSkewedJob(void* job) { (*static_cast<std::function<void()>*>(job))(); }

// Calls job() with esp `skew` bytes (a multiple of 4) below a 32-byte
// boundary at the call.
inline void CallWithSkewedStack(std::function<void()>& job, unsigned skew) {
  void (*entry)(void*) = &RunSkewedJob;
  void* argument = &job;
  __asm__ volatile(
      "mov %%esp, %%esi\n\t"
      "and $-32, %%esp\n\t"
      "sub %%ecx, %%esp\n\t"
      "push %%edx\n\t"
      "call *%%eax\n\t"
      "mov %%esi, %%esp\n\t"
      : "+a"(entry), "+c"(skew), "+d"(argument)
      :
      : "esi", "memory", "cc");
}

}  // namespace zrk::testing
