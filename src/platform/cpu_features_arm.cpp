// Reads an ARM Linux machine's capability word. The kernel reports NEON
// only when the CPU has it and the kernel saves its registers, so the word
// alone decides.
#include <asm/hwcap.h>
#include <sys/auxv.h>

#include "platform/cpu_features.h"

namespace zrk::platform {

static_assert(kHwcapNeonBit == HWCAP_NEON);

CpuFeatures DetectCpuFeatures() {
  return FeaturesFrom(ArmHardwareCapabilities{static_cast<std::uint32_t>(getauxval(AT_HWCAP))});
}

}  // namespace zrk::platform
