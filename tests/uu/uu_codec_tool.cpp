// A small filter over the uu codec for the interoperability test:
//   uu_codec_tool encode MODE NAME      stdin bytes -> uuencoded text on stdout
//   uu_codec_tool decode DATAFILE       stdin text -> decoded bytes in DATAFILE,
//                                       "complete mode name-in-hex" on stdout
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "uu_codec/uu_decode.h"
#include "uu_codec/uu_encode.h"

namespace {

std::string ReadAll(std::FILE* file) {
  std::string bytes;
  char chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, n);
  return bytes;
}

zrk::uu::ByteView View(const std::string& bytes) {
  return zrk::uu::ByteView{reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<std::int64_t>(bytes.size())};
}

bool Write(std::FILE* file, const zrk::uu::ByteBuffer& buffer) {
  const auto size = static_cast<std::size_t>(buffer.size());
  return size == 0 || std::fwrite(buffer.data(), 1, size, file) == size;
}

int Encode(const char* mode, const char* name) {
  const std::string input = ReadAll(stdin);
  zrk::uu::ByteBuffer text;
  zrk::uu::uuEncodeText(View(input), name, static_cast<std::int32_t>(std::strtoll(mode, nullptr, 0)), text);
  return Write(stdout, text) ? 0 : 1;
}

int Decode(const char* dataPath) {
  const std::string input = ReadAll(stdin);
  zrk::uu::ByteBuffer data;
  zrk::uu::ByteBuffer name;
  std::int32_t mode = 0;
  const bool complete = zrk::uu::uuDecodeBody(View(input), data, name, mode);
  std::FILE* out = std::fopen(dataPath, "wb");
  if (out == nullptr || !Write(out, data) || std::fclose(out) != 0) return 1;
  std::printf("%d %ld ", complete ? 1 : 0, static_cast<long>(mode));
  for (std::int64_t i = 0; i < name.size(); ++i) std::printf("%02x", name.data()[i]);
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "encode") == 0) return Encode(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "decode") == 0) return Decode(argv[2]);
  std::fprintf(stderr, "usage: uu_codec_tool encode MODE NAME | decode DATAFILE\n");
  return 2;
}
