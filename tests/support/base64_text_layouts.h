// Base64 text laid out as users meet it: lines of changing length,
// indentation, a blank between every few characters, stray bytes at random
// places (alone or in runs), "=" in odd places. Each text is made from a
// clean one with a fixed seed, using only std::mt19937 and %, whose results
// the language fixes, so the benchmark, the tests and the fuzz target get
// the same bytes on every build.
#pragma once
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zrk::testing {

// Bytes the decoder skips that pasted text brings in: blanks, tabs, line
// ends and punctuation ("=" is not among them: it ends the data).
inline const std::string kStrayBytes = " \t\r\n-_:.,;!\"'*";

// Where bytes to skip go between the characters. Every part is optional;
// a default layout leaves the text as it is.
struct TextLayout {
  // Lines of a random number of characters in [lineMin, lineMax] (at
  // least 1), each followed by lineEnd, the last one too (lineMax 0: one
  // unbroken line).
  std::int32_t lineMin = 0;
  std::int32_t lineMax = 0;
  std::string lineEnd = "\r\n";
  // Every line opens with a random number in [indentMin, indentMax] of
  // indentByte.
  std::int32_t indentMin = 0;
  std::int32_t indentMax = 0;
  unsigned char indentByte = ' ';
  // A blank between every blankEvery characters (0: none).
  std::int32_t blankEvery = 0;
  // Before each character, with a chance of 1 in strayOneIn (0: never), a
  // run of 1 to strayRunMax bytes drawn from strayBytes (not empty).
  std::int32_t strayOneIn = 0;
  std::int32_t strayRunMax = 1;
  std::string strayBytes = kStrayBytes;
  // Before each character, with a chance of 1 in paddingOneIn (0: never),
  // an "=".
  std::int32_t paddingOneIn = 0;
};

// Lines of [min, max] characters ending in `end`, each opened by
// [indentMin, indentMax] copies of `indent`.
inline TextLayout LinesOf(std::int32_t min, std::int32_t max, const std::string& end,
                          std::int32_t indentMin = 0, std::int32_t indentMax = 0,
                          unsigned char indent = ' ') {
  TextLayout layout;
  layout.lineMin = min;
  layout.lineMax = max;
  layout.lineEnd = end;
  layout.indentMin = indentMin;
  layout.indentMax = indentMax;
  layout.indentByte = indent;
  return layout;
}

inline TextLayout BlankEvery(std::int32_t characters) {
  TextLayout layout;
  layout.blankEvery = characters;
  return layout;
}

// Stray bytes before about 1 in `oneIn` characters, in runs of 1 to runMax.
inline TextLayout Strays(std::int32_t oneIn, std::int32_t runMax = 1) {
  TextLayout layout;
  layout.strayOneIn = oneIn;
  layout.strayRunMax = runMax;
  return layout;
}

struct NamedLayout {
  const char* name;
  const char* description;
  TextLayout layout;
};

// What mail clients, web pages, chats and XML hand the decoder, beyond the
// regular line forms that the encoder writes: the benchmark's layouts, made
// with kUserLayoutSeed.
inline constexpr std::uint32_t kUserLayoutSeed = 64;
inline const std::vector<NamedLayout>& UserLayouts() {
  static const std::vector<NamedLayout> layouts = {
      {"mixed-lines", "lines of random length 60-80 + CR LF", LinesOf(60, 80, "\r\n")},
      {"stray64", "a byte to skip at random places, about 1 in 64", Strays(64)},
      {"blank4", "a blank after every 4 characters", BlankEvery(4)},
      {"indent8", "8 blanks of indent + 64 + LF", LinesOf(64, 64, "\n", 8, 8)},
      {"tab-indent", "1-4 tabs of indent + 40-76 + LF", LinesOf(40, 76, "\n", 1, 4, '\t')},
      {"cr-lines", "lines of random length 40-100 + CR", LinesOf(40, 100, "\r")},
      {"blank8", "a blank after every 8 characters", BlankEvery(8)},
      {"blank13", "a blank after every 13 characters", BlankEvery(13)},
      {"stray8", "a byte to skip at random places, about 1 in 8", Strays(8)},
      {"stray-runs", "runs of 1-80 bytes to skip, about 1 in 256", Strays(256, 80)},
  };
  return layouts;
}

// `clean` (alphabet characters, and whatever else it holds) with the bytes
// of `layout` put between its bytes.
inline std::vector<unsigned char> LayOut(const std::vector<unsigned char>& clean, const TextLayout& layout,
                                         std::uint32_t seed) {
  std::mt19937 random(seed);
  // A number in [low, high].
  const auto between = [&random](std::int32_t low, std::int32_t high) {
    return low + static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(high - low + 1));
  };
  const auto chance = [&random](std::int32_t oneIn) {
    return oneIn > 0 && random() % static_cast<std::uint32_t>(oneIn) == 0;
  };
  std::vector<unsigned char> text;
  text.reserve(clean.size() + clean.size() / 2 + 16);
  const bool lines = layout.lineMax > 0;
  std::int32_t lineLeft = 0;
  const auto endLine = [&] { text.insert(text.end(), layout.lineEnd.begin(), layout.lineEnd.end()); };
  for (std::size_t at = 0; at < clean.size(); ++at) {
    if (lines && lineLeft <= 0) {
      if (at > 0) endLine();
      text.insert(text.end(), static_cast<std::size_t>(between(layout.indentMin, layout.indentMax)),
                  layout.indentByte);
      lineLeft = between(std::max(layout.lineMin, 1), layout.lineMax);
    }
    if (layout.blankEvery > 0 && at > 0 && at % static_cast<std::size_t>(layout.blankEvery) == 0) {
      text.push_back(' ');
    }
    if (chance(layout.strayOneIn)) {
      for (std::int32_t run = between(1, layout.strayRunMax); run > 0; --run) {
        text.push_back(static_cast<unsigned char>(layout.strayBytes[random() % layout.strayBytes.size()]));
      }
    }
    if (chance(layout.paddingOneIn)) text.push_back('=');
    text.push_back(clean[at]);
    --lineLeft;
  }
  if (lines && !clean.empty()) endLine();
  return text;
}

}  // namespace zrk::testing
