/*
 * Converts text between encodings in two steps: Decode turns the bytes into a list of code points,
 * and Encode writes that list in the target form. Malformed input never stops a conversion, since
 * the decoders put U+FFFD in its place; only an encoding that a step does not handle gives an
 * empty optional. The functions share no changing state, so a result depends on the arguments
 * alone.
 */
#include "text/encodings.h"

#include <vector>

#include "resolver/host_abi.h"

namespace zrkhost {
namespace {

using namespace encoding;

constexpr char32_t kReplacement = 0xFFFD;

// Mac Roman bytes 0x80..0xFF.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Windows Latin 1 bytes 0x80..0x9F; the five unassigned bytes map to the
// C1 control of the same value, as Windows itself maps them.
constexpr char16_t kWindowsLatin1C1[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

using CodePoints = std::vector<char32_t>;

// Goes through unsigned char because plain char may be signed: byte 0xE9 must read as 233, not as
// a negative number turned into a huge one.
std::uint32_t Byte(const std::string& bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

// Gives one code point per byte. The last branch takes whatever encoding is left over, so it
// relies on Decode to pass just the four single-byte ones.
CodePoints DecodeSingleByte(const std::string& bytes, std::uint32_t encoding) {
  CodePoints points;
  points.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint32_t b = Byte(bytes, i);
    if (b < 0x80) {
      points.push_back(b);
    } else if (encoding == kMacRoman) {
      points.push_back(kMacRomanHigh[b - 0x80]);
    } else if (encoding == kWindowsLatin1 && b < 0xA0) {
      points.push_back(kWindowsLatin1C1[b - 0x80]);
    } else if (encoding == kASCII) {
      points.push_back(kReplacement);
    } else {
      points.push_back(b);  // ISO Latin 1, and Windows Latin 1 from 0xA0
    }
  }
  return points;
}

CodePoints DecodeUTF8(const std::string& bytes) {
  CodePoints points;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint32_t lead = Byte(bytes, i);
    int extra;
    char32_t value;
    char32_t smallest;
    if (lead < 0x80) {
      extra = 0, value = lead, smallest = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1, value = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, value = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, value = lead & 0x07, smallest = 0x10000;
    } else {
      points.push_back(kReplacement);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    // Stops at the first byte that is not a continuation. For E2 82 41 it takes only 82, so the
    // sequence is incomplete and gives one U+FFFD, and 41 is then decoded on its own as "A".
    for (int k = 0; k < extra && j < bytes.size() && (Byte(bytes, j) & 0xC0) == 0x80; ++k, ++j) {
      value = (value << 6) | (Byte(bytes, j) & 0x3F);
    }
    const bool complete = j - i == static_cast<std::size_t>(extra) + 1;
    // Three rules beyond the byte pattern: E0 80 80 yields 0, below the smallest value 0x800 for
    // its length; F4 90 80 80 yields 0x110000, past the last code point; ED A0 80 yields the
    // surrogate 0xD800. Each whole sequence becomes a single U+FFFD.
    const bool valid = complete && value >= smallest && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
    points.push_back(valid ? value : kReplacement);
    i = j;
  }
  return points;
}

std::uint32_t ReadUnit(const std::string& bytes, std::size_t at, std::size_t width, bool bigEndian) {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < width; ++k) {
    // Takes the most significant byte first in either order: the bytes 3D D8 give 0xD83D when
    // little-endian and 0x3DD8 when big-endian.
    const std::size_t index = bigEndian ? at + k : at + width - 1 - k;
    value = (value << 8) | Byte(bytes, index);
  }
  return value;
}

CodePoints DecodeUTF16(const std::string& bytes, bool bigEndian) {
  CodePoints points;
  const std::size_t units = bytes.size() / 2;
  for (std::size_t u = 0; u < units; ++u) {
    const std::uint32_t unit = ReadUnit(bytes, u * 2, 2, bigEndian);
    if (unit >= 0xD800 && unit <= 0xDBFF && u + 1 < units) {
      const std::uint32_t low = ReadUnit(bytes, (u + 1) * 2, 2, bigEndian);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Each half carries ten bits above 0x10000: for D83D DE00 that is 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. The extra step of u skips the low half just used.
        points.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++u;
        continue;
      }
    }
    // A high surrogate without its low half ends up here too; the unit after it is not consumed
    // and is read afresh in the next round.
    points.push_back(unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
  }
  if (bytes.size() % 2 != 0) points.push_back(kReplacement);
  return points;
}

CodePoints DecodeUTF32(const std::string& bytes, bool bigEndian) {
  CodePoints points;
  for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
    const std::uint32_t value = ReadUnit(bytes, at, 4, bigEndian);
    const bool valid = value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
    points.push_back(valid ? value : kReplacement);
  }
  // One to three leftover bytes count as one malformed unit, so six bytes give one value and one
  // U+FFFD.
  if (bytes.size() % 4 != 0) points.push_back(kReplacement);
  return points;
}

std::optional<CodePoints> Decode(const std::string& bytes, std::uint32_t encoding) {
  switch (encoding) {
    case kMacRoman:
    case kISOLatin1:
    case kWindowsLatin1:
    case kASCII:
      return DecodeSingleByte(bytes, encoding);
    case kUTF8:
      return DecodeUTF8(bytes);
    case kUTF16:
    case kUTF16LE:
      return DecodeUTF16(bytes, false);
    case kUTF16BE:
      return DecodeUTF16(bytes, true);
    case kUTF32:
    case kUTF32LE:
      return DecodeUTF32(bytes, false);
    case kUTF32BE:
      return DecodeUTF32(bytes, true);
    default:
      return std::nullopt;
  }
}

// Example for the three-byte form: 0x20AC splits into 2, 0x02 and 0x2C, which gives E2 82 AC.
void AppendUTF8(std::string& out, char32_t v) {
  if (v < 0x80) {
    out += static_cast<char>(v);
  } else if (v < 0x800) {
    out += static_cast<char>(0xC0 | (v >> 6));
    out += static_cast<char>(0x80 | (v & 0x3F));
  } else if (v < 0x10000) {
    out += static_cast<char>(0xE0 | (v >> 12));
    out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (v & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (v >> 18));
    out += static_cast<char>(0x80 | ((v >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (v & 0x3F));
  }
}

void AppendUnit(std::string& out, std::uint32_t unit, std::size_t width, bool bigEndian) {
  for (std::size_t k = 0; k < width; ++k) {
    const std::size_t shift = 8 * (bigEndian ? width - 1 - k : k);
    out += static_cast<char>((unit >> shift) & 0xFF);
  }
}

// Does no checking of its own: the decoders let no surrogate and nothing above 0x10FFFF through.
// Single-byte encodings are not written, so as targets they give an empty optional.
std::optional<std::string> Encode(const CodePoints& points, std::uint32_t encoding) {
  std::string out;
  switch (encoding) {
    case kUTF8:
      for (char32_t v : points) AppendUTF8(out, v);
      return out;
    case kUTF16:
    case kUTF16LE:
    case kUTF16BE:
      for (char32_t v : points) {
        const bool big = encoding == kUTF16BE;
        if (v < 0x10000) {
          AppendUnit(out, v, 2, big);
        } else {
          // The reverse of the pairing in DecodeUTF16: 0x1F600 less 0x10000 is 0xF600, whose upper
          // ten bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
          AppendUnit(out, 0xD800 + ((v - 0x10000) >> 10), 2, big);
          AppendUnit(out, 0xDC00 + ((v - 0x10000) & 0x3FF), 2, big);
        }
      }
      return out;
    case kUTF32:
    case kUTF32LE:
    case kUTF32BE:
      for (char32_t v : points) AppendUnit(out, v, 4, encoding == kUTF32BE);
      return out;
    default:
      return std::nullopt;
  }
}

}  // namespace

// With no bytes to decode, only the switch in Decode settles the answer, so a new encoding added
// there is known here as well. It says nothing about Encode, which handles fewer.
bool IsKnownEncoding(std::uint32_t encoding) { return Decode(std::string(), encoding).has_value(); }

std::optional<std::string> ConvertText(const std::string& bytes, std::uint32_t from, std::uint32_t to) {
  // Compares identifiers, not meanings: kUTF16 to kUTF16LE still goes through both steps, so
  // malformed units are replaced there, while equal identifiers keep them.
  if (from == to) return bytes;
  const std::optional<CodePoints> points = Decode(bytes, from);
  if (!points) return std::nullopt;
  return Encode(*points, to);
}

}  // namespace zrkhost
