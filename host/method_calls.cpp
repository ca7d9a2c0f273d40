#include "method_calls.h"

#include "registry.h"

namespace zrkhost {
namespace {

using Word = std::uintptr_t;

// Every argument is one 32-bit word on the stack (strings, integers and
// by-reference addresses alike), so a routine of N parameters is called as
// one of N words; the plain C convention leaves the stack to the caller.
Word CallWords(void* function, const std::vector<Word>& w) {
  extern "C" {
  }
  switch (w.size()) {
    case 0: return reinterpret_cast<Word (*)()>(function)();
    case 1: return reinterpret_cast<Word (*)(Word)>(function)(w[0]);
    case 2: return reinterpret_cast<Word (*)(Word, Word)>(function)(w[0], w[1]);
    case 3: return reinterpret_cast<Word (*)(Word, Word, Word)>(function)(w[0], w[1], w[2]);
    case 4: return reinterpret_cast<Word (*)(Word, Word, Word, Word)>(function)(w[0], w[1], w[2], w[3]);
    case 5:
      return reinterpret_cast<Word (*)(Word, Word, Word, Word, Word)>(function)(w[0], w[1], w[2], w[3], w[4]);
    default:
      return reinterpret_cast<Word (*)(Word, Word, Word, Word, Word, Word)>(function)(w[0], w[1], w[2], w[3],
                                                                                       w[4], w[5]);
  }
}

}  // namespace
}  // namespace zrkhost
