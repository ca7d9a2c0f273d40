// The kernel tables a machine may run: each SIMD set of the build whose
// feature the machine has (kernel_sets.h, best first), then the scalar
// table. Kept apart from reading the machine, so a test can ask for any
// machine's choice.
#pragma once
#include "platform/cpu_features.h"
#include "platform/kernel_sets.h"

namespace zrk::platform {

#define ZRK_COUNT_KERNEL_SET(Name, feature) +1
// The SIMD kernel sets of this build.
constexpr int kSimdKernelSets = 0 ZRK_SIMD_KERNEL_SETS(ZRK_COUNT_KERNEL_SET);
#undef ZRK_COUNT_KERNEL_SET

// A codec's table of one SIMD set, and the feature that allows it.
template <class Table>
struct KernelRow {
  bool CpuFeatures::*allowedBy;
  const Table* table;
};

// Every table the features allow, best first; the scalar table is always
// the last entry, so `count` is at least 1 and tables[0] is the choice.
template <class Table>
struct KernelChoice {
  const Table* tables[kSimdKernelSets + 1] = {};
  int count = 0;
};

// Pure: the same features always give the same list. `rows` are a codec's
// tables in the order of kernel_sets.h.
template <class Table>
KernelChoice<Table> ChooseKernels(const CpuFeatures& cpu, const KernelRow<Table> (&rows)[kSimdKernelSets],
                                  const Table& scalar) {
  KernelChoice<Table> list;
  for (const KernelRow<Table>& row : rows) {
    if (cpu.*row.allowedBy) list.tables[list.count++] = row.table;
  }
  list.tables[list.count++] = &scalar;
  return list;
}

}  // namespace zrk::platform
