// A host string read from a file straight into its own buffer, for inputs
// as large as the host's strings get.
#include <sys/stat.h>

#include <cstdio>

#include "text/string_store.h"
#include "text/strings_service.h"

namespace zrkhost {
namespace {

constexpr std::size_t kLongest = 0x7FFFFFFF;
constexpr std::size_t kFirstStep = std::size_t{1} << 20;

// The bytes from the current position to the end, when the file can tell
// (a regular file); 0 when it cannot (a pipe). Only a regular file's end is
// its size: a directory's is whatever its file system says (2^31 - 1 on
// ext4), which would be taken for a request for that much memory.
std::size_t SizeHint(std::FILE* file) {
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  const long start = std::ftell(file);
  if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long end = std::ftell(file);
  if (std::fseek(file, start, SEEK_SET) != 0) return 0;
  return end > start ? static_cast<std::size_t>(end - start) : 0;
}

// Reads into `text` to the end of `file`. A full buffer grows only when a
// byte is still to come, so a file of the hinted size takes one allocation.
bool ReadToEnd(std::FILE* file, TextBuffer& text, std::string& error) {
  std::size_t size = 0;
  if (!text.Reserve(SizeHint(file))) {
    error = "no memory for the input";
    return false;
  }
  for (;;) {
    if (size == text.capacity()) {
      const int next = std::fgetc(file);
      if (next == EOF) break;
      if (size == kLongest) {
        error = "longer than 2147483647 bytes, the most a host string holds";
        return false;
      }
      const std::size_t grown = text.capacity() < kFirstStep ? kFirstStep : text.capacity() * 2;
      if (!text.Reserve(grown < kLongest ? grown : kLongest)) {
        error = "no memory for the input";
        return false;
      }
      text.text()[size++] = static_cast<char>(next);
    }
    const std::size_t got = std::fread(text.text() + size, 1, text.capacity() - size, file);
    size += got;
    if (got == 0) break;
  }
  if (std::ferror(file)) {
    error = "read error";
    return false;
  }
  text.set_size(size);
  return true;
}

}  // namespace

REALstring NewStringFromFile(std::FILE* file, std::uint32_t encoding, std::string& error) {
  TextBuffer text;
  if (!ReadToEnd(file, text, error)) return nullptr;
  StringState& state = Strings();
  std::lock_guard<std::mutex> lock(state.mutex);
  HostString* string = AdoptText(state, text, encoding, false);
  if (string == nullptr) error = "no memory for the input";
  return reinterpret_cast<REALstring>(string);
}

}  // namespace zrkhost
