// Which kernel table the codec runs with: the best one the CPU and the
// system allow (the SIMD sets of platform/kernel_sets.h, best first; the
// scalar kernels last), chosen once on first use.
#pragma once
#include "base64_codec/base64_kernels.h"
#include "platform/kernel_choice.h"

namespace zrk::base64 {

// Every kernel table that the features allow, best first; the scalar table
// is always the last entry. `count` is at least 1.
using KernelList = platform::KernelChoice<Kernels>;

// The tables for any machine's features, among this build's. Pure: the
// choice is its first entry.
KernelList KernelsFor(const platform::CpuFeatures& cpu);

// KernelsFor this machine.
KernelList SupportedKernels();

}  // namespace zrk::base64
