// Runs a fuzz target without libFuzzer: every file of the directories (or
// the files) named on the command line goes through LLVMFuzzerTestOneInput
// once as it is, then `--variants N` times with a few bytes changed by a
// fixed-seed generator, so the committed corpus and the findings kept in
// it are regression cases of the ordinary test run. A failing check aborts
// the program, as under the fuzzer.
// Other arguments that begin with "--" go to the target's
// LLVMFuzzerInitialize, where it has one, as libFuzzer passes them on.
//   replay [--variants N] [--target-option...] PATH...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Weak, as libFuzzer declares it: most targets have none.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> InputsOf(const fs::path& path) {
  std::vector<fs::path> inputs;
  if (fs::is_directory(path)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
  } else if (fs::is_regular_file(path)) {
    inputs.push_back(path);
  }
  return inputs;
}

void Run(const Bytes& input) {
  // A fresh heap copy of exactly the input's size, as the fuzzer passes it.
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[input.empty() ? 1 : input.size()]);
  if (!input.empty()) std::memcpy(copy.get(), input.data(), input.size());
  LLVMFuzzerTestOneInput(input.empty() ? nullptr : copy.get(), input.size());
}

// The same small mutations libFuzzer starts with: change, insert, erase a
// byte, or cut the input short.
Bytes Mutate(Bytes input, std::uint32_t& state) {
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  const int edits = 1 + static_cast<int>(next() % 4);
  for (int i = 0; i < edits; ++i) {
    const std::size_t at = input.empty() ? 0 : next() % input.size();
    switch (next() % 4) {
      case 0:
        if (!input.empty()) input[at] = static_cast<std::uint8_t>(next());
        break;
      case 1:
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(next()));
        break;
      case 2:
        if (!input.empty()) input.erase(input.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      default:
        input.resize(at);
        break;
    }
  }
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  int variants = 0;
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--variants") == 0 && i + 1 < argc) {
      variants = std::atoi(argv[++i]);
      continue;
    }
    if (std::strncmp(argv[i], "--", 2) == 0) continue;  // the target's own
    const std::vector<fs::path> found = InputsOf(argv[i]);
    if (found.empty()) {
      std::fprintf(stderr, "replay: no inputs in %s\n", argv[i]);
      return 2;
    }
    inputs.insert(inputs.end(), found.begin(), found.end());
  }
  long runs = 0;
  std::uint32_t state = 20210601u;
  for (const fs::path& path : inputs) {
    const Bytes input = ReadFile(path);
    Run(input);
    ++runs;
    for (int v = 0; v < variants; ++v, ++runs) Run(Mutate(input, state));
  }
  std::printf("replay: %zu files, %ld runs, no failure\n", inputs.size(), runs);
  return 0;
}
