#include "platform/platform.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zrk::platform {

void DebugOutput(const char* line) {
  // One write per line keeps lines apart for a reader that takes one
  // datagram (or one read) per line.
  const std::size_t length = std::strlen(line);
  ssize_t written;
  do {
    written = ::write(STDERR_FILENO, line, length);
  } while (written < 0 && errno == EINTR);
}

void* AllocZeroedBlock(std::uint32_t size) { return std::calloc(size, 1); }

void FreeZeroedBlock(void* block) { std::free(block); }

}  // namespace zrk::platform
