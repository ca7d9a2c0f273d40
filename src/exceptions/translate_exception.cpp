#include <cstring>
#include <new>
#include <stdexcept>
#include <typeinfo>

#include "exceptions/host_exception.h"
#include "platform/blocks.h"

namespace {

struct Translation {
  const char* hostClass;
  // Both with and without the trailing ".", so that the fallback message
  // never needs memory.
  const char* baseText;
  const char* baseTextWithPeriod;
};

// The first matching row wins, so the more specific types come first.
Translation TranslationFor(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr)
    return {"OutOfMemoryException", "Failed to allocate memory", "Failed to allocate memory."};
  if (dynamic_cast<const std::range_error*>(&e) != nullptr || dynamic_cast<const std::out_of_range*>(&e) != nullptr)
    return {"OutOfBoundsException", "C++ reports range error", "C++ reports range error."};
  if (dynamic_cast<const std::overflow_error*>(&e) != nullptr)
    return {"OutOfBoundsException", "C++ reports overflow error", "C++ reports overflow error."};
  if (dynamic_cast<const std::underflow_error*>(&e) != nullptr)
    return {"OutOfBoundsException", "C++ reports underflow error", "C++ reports underflow error."};
  if (dynamic_cast<const std::bad_cast*>(&e) != nullptr)
    return {"IllegalCastException", "C++ Illegal Cast Exception", "C++ Illegal Cast Exception."};
  return {"RuntimeException", "C++ Exception", "C++ Exception."};
}

// what() itself may throw in a user-defined exception; that counts as no
// text, as a null text does.
const char* TextOf(const std::exception& e) noexcept {
  try {
    const char* text = e.what();
    return text != nullptr ? text : "";
  } catch (...) {
    return "";
  }
}

}  // namespace

void TranslateCppException(const std::exception& e) noexcept {
  const Translation row = TranslationFor(e);
  const char* text = TextOf(e);
  if (*text == '\0') {
    RaiseHostException(row.hostClass, row.baseTextWithPeriod);
    return;
  }

  // base + ": " + text + zero byte. The block comes from AllocZeroed, so a
  // lack of memory shows as null here rather than as a second exception
  // inside the handler; the class is then raised with its fixed text.
  const std::size_t baseLength = std::strlen(row.baseText);
  const std::size_t textLength = std::strlen(text);
  BlockOwner message(AllocZeroed(static_cast<std::int64_t>(baseLength) + 2 + static_cast<std::int64_t>(textLength) + 1));
  if (!message) {
    RaiseHostException(row.hostClass, row.baseTextWithPeriod);
    return;
  }
  char* out = static_cast<char*>(message.get());
  std::memcpy(out, row.baseText, baseLength);
  std::memcpy(out + baseLength, ": ", 2);
  std::memcpy(out + baseLength + 2, text, textLength);
  RaiseHostException(row.hostClass, out);
}
