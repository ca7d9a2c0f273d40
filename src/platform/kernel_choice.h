// The kernel tables a machine may run: on x86 for a codec with an AVX2, an
// SSSE3 and a scalar table, on ARM with a NEON and a scalar table. Kept
// apart from reading the machine, so a test can ask for any machine's
// choice.
#pragma once
#include "platform/cpu_features.h"

namespace zrk::platform {

// Every table the features allow, best first; the scalar table is always
// the last entry, so `count` is at least 1 and tables[0] is the choice.
template <class Table>
struct KernelChoice {
  const Table* tables[3] = {};
  int count = 0;
};

// Pure: the same features always give the same list.
template <class Table>
KernelChoice<Table> ChooseKernels(const CpuFeatures& cpu, const Table& avx2, const Table& ssse3,
                                  const Table& scalar) {
  KernelChoice<Table> list;
  if (cpu.avx2) list.tables[list.count++] = &avx2;
  if (cpu.ssse3) list.tables[list.count++] = &ssse3;
  list.tables[list.count++] = &scalar;
  return list;
}

// The same for ARM: a board without NEON gets the scalar table alone.
template <class Table>
KernelChoice<Table> ChooseKernels(const CpuFeatures& cpu, const Table& neon, const Table& scalar) {
  KernelChoice<Table> list;
  if (cpu.neon) list.tables[list.count++] = &neon;
  list.tables[list.count++] = &scalar;
  return list;
}

}  // namespace zrk::platform
