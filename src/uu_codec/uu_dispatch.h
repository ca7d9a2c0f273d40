// Which uu kernel table the codec runs with: the best one the CPU and the
// system allow (the SIMD sets of platform/kernel_sets.h, best first; the
// scalar table last), chosen once on first use.
#pragma once
#include "platform/kernel_choice.h"
#include "uu_codec/uu_kernels.h"

namespace zrk::uu {

// Every kernel table that the features allow, best first; the scalar table
// is always the last entry.
using uuKernelList = platform::KernelChoice<uuKernels>;

// The tables for any machine's features, among this build's. Pure: the
// choice is its first entry.
uuKernelList uuKernelsFor(const platform::CpuFeatures& cpu);

// uuKernelsFor this machine.
uuKernelList uuSupportedKernels();

// The table the codec's plain entry points use.
const uuKernels& uuActiveKernels();

}  // namespace zrk::uu
