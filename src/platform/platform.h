// The few services that differ between Windows and POSIX.
#pragma once
#include <cstdint>

namespace zrk::platform {

// Hands one whole diagnostics line to the system's debug channel.
// Windows: OutputDebugStringA. POSIX: a single write(2) of exactly the
// line's bytes to standard error, no line end added.
void DebugOutput(const char* line);

// A zero-filled block of `size` bytes (1..0x7FFFFFFF, checked by the
// caller), or null. Windows: GlobalAlloc(GMEM_ZEROINIT). POSIX: calloc.
void* AllocZeroedBlock(std::uint32_t size);

// Returns a block from AllocZeroedBlock. Null is ignored.
void FreeZeroedBlock(void* block);

}  // namespace zrk::platform
