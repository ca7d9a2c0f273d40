// The exception bridge: the translation table row by row, the message rule,
// the fallbacks when the host cannot create a class, and the method guard.
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "exceptions/host_exception.h"
#include "strings/rb_bytes.h"
#include "../strings/string_host_fixture.h"

namespace {

struct PoolExhausted : std::bad_alloc {
  const char* what() const noexcept override { return "pool exhausted"; }
};
struct Silent : std::exception {
  const char* what() const noexcept override { return ""; }
};
struct NullText : std::exception {
  const char* what() const noexcept override { return nullptr; }
};
struct SilentRange : std::range_error {
  SilentRange() : std::range_error("") {}
};

struct Row {
  const char* name;
  void (*thrower)();
  const char* hostClass;
  std::string message;
};

std::string BadCastText() {
  try {
    throw std::bad_cast();
  } catch (const std::exception& e) {
    return e.what();
  }
}

const Row kRows[] = {
    {"bad_alloc", [] { throw std::bad_alloc(); }, "OutOfMemoryException",
     std::string("Failed to allocate memory: ") + std::bad_alloc().what()},
    {"derived bad_alloc", [] { throw PoolExhausted(); }, "OutOfMemoryException",
     "Failed to allocate memory: pool exhausted"},
    {"range_error", [] { throw std::range_error("index 9"); }, "OutOfBoundsException",
     "C++ reports range error: index 9"},
    {"out_of_range", [] { throw std::out_of_range("index 9"); }, "OutOfBoundsException",
     "C++ reports range error: index 9"},
    {"overflow_error", [] { throw std::overflow_error("too big"); }, "OutOfBoundsException",
     "C++ reports overflow error: too big"},
    {"underflow_error", [] { throw std::underflow_error("too small"); }, "OutOfBoundsException",
     "C++ reports underflow error: too small"},
    {"bad_cast", [] { throw std::bad_cast(); }, "IllegalCastException", "C++ Illegal Cast Exception: " + BadCastText()},
    {"length_error", [] { throw std::length_error("too long"); }, "RuntimeException", "C++ Exception: too long"},
    {"runtime_error", [] { throw std::runtime_error("\xC3\xA9t\xC3\xA9"); }, "RuntimeException",
     "C++ Exception: \xC3\xA9t\xC3\xA9"},
    {"empty text", [] { throw Silent(); }, "RuntimeException", "C++ Exception."},
    {"null text", [] { throw NullText(); }, "RuntimeException", "C++ Exception."},
    {"empty range error", [] { throw SilentRange(); }, "OutOfBoundsException", "C++ reports range error."},
    {"unnamed", [] { throw 42; }, "RuntimeException", "Sorry, but there was an unnamed C++ Exception."},
};

class ExceptionTest : public StringHostFixture {
 protected:
  static zrkhost::RaisedException OnlyRaised() {
    const auto raised = zrkhost::RaisedExceptions();
    EXPECT_EQ(raised.size(), 1u);
    return raised.empty() ? zrkhost::RaisedException{} : raised[0];
  }
  static int Guarded(void (*thrower)()) {
    return zrk::GuardedCall<int>(-1, [thrower] {
      thrower();
      return 1;
    });
  }
};

TEST_F(ExceptionTest, EveryRowRaisesItsClassWithItsMessageAndErrorNumberZero) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Guarded(row.thrower), -1);
    const zrkhost::RaisedException raised = OnlyRaised();
    EXPECT_EQ(raised.className, row.hostClass);
    EXPECT_TRUE(raised.messageSet);
    EXPECT_EQ(raised.message, row.message);
    EXPECT_EQ(raised.messageEncoding, zrkhost::encoding::kUTF8);
    EXPECT_TRUE(raised.errorNumberSet);
    EXPECT_EQ(raised.errorNumber, 0);
    zrkhost::ClearRaisedExceptions();
  }
  // Only the builder's own guard writes the unnamed exception's line.
  EXPECT_TRUE(Lines().empty());
}

TEST_F(ExceptionTest, TheBodysResultPassesWhenNothingIsThrown) {
  EXPECT_EQ(zrk::GuardedCall<int>(-1, [] { return 7; }), 7);
  EXPECT_TRUE(zrkhost::RaisedExceptions().empty());
}

TEST_F(ExceptionTest, LocalsOfTheBodyAreReleasedBeforeTheHandlerRuns) {
  static REALstring argument;
  static int countInHandler;
  static std::int64_t blocksInHandler;
  argument = zrkhost::NewString("data", zrkhost::encoding::kUTF8);
  const std::int64_t blocks = zrk::testing::LiveBlocks();
  zrk::GuardedCall<int>(
      0,
      [] {
        rbBytes view(argument);
        BlockOwner block(AllocZeroed(64));
        throw 1;
        return 0;
      },
      [] {
        countInHandler = zrkhost::RefCount(argument);
        blocksInHandler = zrk::testing::LiveBlocks();
      });
  EXPECT_EQ(countInHandler, 1);
  EXPECT_EQ(blocksInHandler, blocks);
  EXPECT_EQ(OnlyRaised().className, "RuntimeException");
  zrkhost::ReleaseString(argument);
}

TEST_F(ExceptionTest, ANamedClassTheHostRefusesFallsBackToRuntimeException) {
  zrkhost::RefuseClass("OutOfBoundsException", true);
  TranslateCppException(std::out_of_range("at 3"));
  const zrkhost::RaisedException raised = OnlyRaised();
  EXPECT_EQ(raised.className, "RuntimeException");
  EXPECT_EQ(raised.message, "C++ reports range error: at 3");
  EXPECT_EQ(raised.errorNumber, 0);
}

TEST_F(ExceptionTest, WithoutAnyClassNothingIsRaisedAndNothingLeaks) {
  zrkhost::RefuseClass("OutOfMemoryException", true);
  zrkhost::RefuseClass("RuntimeException", true);
  EXPECT_EQ(Guarded([] { throw std::bad_alloc(); }), -1);
  EXPECT_EQ(Guarded([] { throw 3; }), -1);
  RaiseHostException("NoSuchException", "text");
  EXPECT_TRUE(zrkhost::RaisedExceptions().empty());
  EXPECT_EQ(zrkhost::Ledger::LiveStrings(), 0);
  EXPECT_EQ(zrkhost::LiveObjects(), 0);
}

TEST_F(ExceptionTest, AMessageTheHostCannotBuildLeavesMessageEmpty) {
  zrkhost::FailAllStringAllocations(true);
  RaiseHostException("OutOfMemoryException", "Failed to allocate temporary buffer");
  const zrkhost::RaisedException raised = OnlyRaised();
  EXPECT_EQ(raised.className, "OutOfMemoryException");
  EXPECT_TRUE(raised.messageSet);
  EXPECT_EQ(raised.message, "");
}

TEST_F(ExceptionTest, NoMemoryForTheMessageStillRaisesTheClassWithItsFixedText) {
  zrk::testing::FailAllocationAt(1);
  EXPECT_EQ(Guarded([] { throw std::overflow_error("a long text that needs a buffer"); }), -1);
  const zrkhost::RaisedException raised = OnlyRaised();
  EXPECT_EQ(raised.className, "OutOfBoundsException");
  EXPECT_EQ(raised.message, "C++ reports overflow error.");
}

TEST_F(ExceptionTest, ErrorNumberGoesThroughTheOlderSetterName) {
  zrkhost::SetMissing("REALSetPropValueInteger", true);
  RaiseHostException("OutOfMemoryException", "Failed to allocate temporary buffer");
  const zrkhost::RaisedException raised = OnlyRaised();
  EXPECT_EQ(raised.message, "Failed to allocate temporary buffer");
  EXPECT_EQ(raised.errorNumberSetter, "REALSetPropValueInt");
  EXPECT_EQ(raised.errorNumber, 0);
}

TEST_F(ExceptionTest, MissingObjectEntryPointsRaiseNothingAndLeakNothing) {
  zrkhost::SetMissing("PluginNewInstance", true);
  RaiseHostException("RuntimeException", "lost");
  EXPECT_TRUE(zrkhost::RaisedExceptions().empty());
  EXPECT_EQ(zrkhost::Ledger::LiveStrings(), 0);
}

}  // namespace
