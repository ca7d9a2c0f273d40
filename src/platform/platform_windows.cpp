#include "platform/platform.h"

#include <windows.h>

namespace zrk::platform {

void DebugOutput(const char* line) { OutputDebugStringA(line); }

void* AllocZeroedBlock(std::uint32_t size) { return GlobalAlloc(GMEM_ZEROINIT, size); }

void FreeZeroedBlock(void* block) {
  if (block != nullptr) GlobalFree(block);
}

}  // namespace zrk::platform
