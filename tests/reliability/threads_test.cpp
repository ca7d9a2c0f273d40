// Every global method from 8 threads at once, started together right after
// the entry-point slots were emptied, so the slots fill while the calls
// race; a ninth thread switches Debugging all the while. Every result is
// checked against the single-threaded answer and every call is counted.
#include <atomic>
#include <cstdio>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base64/base64_methods.h"
#include "base64_api_fixture.h"
#include "frame/entry_points.h"
#include "frame/log.h"
#include "platform/blocks.h"
#include "strings_service.h"
#include "uu/uu_methods.h"

namespace base64_api {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 150;

// The bytes of a result the plug-in handed back (nil: nullopt), which the
// host then takes over and lets go.
std::optional<std::string> TakeResult(REALstring result) {
  if (result == nullptr) return std::nullopt;
  zrkhost::AdoptResult(result);
  std::string bytes = zrkhost::StringBytes(result);
  zrkhost::ReleaseString(result);
  return bytes;
}

// A host string argument for the length of one call.
class Argument {
 public:
  explicit Argument(const std::string& bytes, std::uint32_t encoding = kUnknown)
      : text_(zrkhost::NewString(bytes, encoding)) {}
  ~Argument() { zrkhost::ReleaseString(text_); }
  Argument(const Argument&) = delete;
  Argument& operator=(const Argument&) = delete;
  REALstring get() const { return text_; }

 private:
  REALstring text_;
};

// One call of one method on inputs chosen by `round`; what it returns
// (the uu decoder's name and mode included) as one comparable text.
using MethodCall = std::function<std::optional<std::string>(int round)>;

std::string Data(int round) { return PatternBytes(static_cast<std::size_t>(round % 7) * 900 + 5, round % 13); }

std::vector<MethodCall> EveryGlobalMethod() {
  return {
      [](int round) {
        Argument s(Data(round)), breaks("\r\n");
        return TakeResult(EncodeBase64ZRK(s.get(), 76, breaks.get()));
      },
      [](int round) {
        Argument s(Data(round)), breaks("/");
        return TakeResult(EncodeBase64URLZRK(s.get(), 8, breaks.get()));
      },
      [](int round) {
        Argument s("QUJD\r\nRA==" + std::string(static_cast<std::size_t>(round % 5), ' ') + "TWFu");
        return TakeResult(DecodeBase64ZRK(s.get()));
      },
      [](int round) {
        Argument s(std::string("-_8").append(static_cast<std::size_t>(round % 9), 'A'));
        return TakeResult(DecodeBase64URLZRK(s.get()));
      },
      [](int round) {
        // A name with a byte above 0x7F of unknown encoding goes through the
        // host's conversion.
        Argument data(Data(round)), name(round % 2 == 0 ? "caf\xE9.txt" : "plain.txt");
        return TakeResult(uuEncodeZRK(data.get(), name.get(), round));
      },
      [](int round) {
        Argument text("junk\r\nbegin " + std::to_string(600 + round % 8) + " f" + std::to_string(round) +
                      "\r\n#0V%T\r\n`\r\nend\r\n");
        REALstring name = nullptr;
        std::int32_t mode = -1;
        std::optional<std::string> bytes = TakeResult(uuDecodeZRK(text.get(), &name, &mode));
        const std::optional<std::string> nameBytes = TakeResult(name);
        return std::optional<std::string>(bytes.value_or("nil") + "|" + nameBytes.value_or("nil") + "|" +
                                          std::to_string(mode));
      },
  };
}

// Holds the threads until all of them are ready, then lets them go at once.
class StartLine {
 public:
  void Wait(int parties) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (++waiting_ == parties) {
      open_.notify_all();
      return;
    }
    open_.wait(lock, [&] { return waiting_ >= parties; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable open_;
  int waiting_ = 0;
};

using Threads = Base64Api;

TEST_F(Threads, EveryGlobalMethodFromEightThreadsAtOnce) {
  const std::vector<MethodCall> methods = EveryGlobalMethod();
  // The answers of one thread alone, before the race.
  std::vector<std::vector<std::optional<std::string>>> expected(methods.size());
  for (std::size_t m = 0; m < methods.size(); ++m) {
    for (int round = 0; round < kRounds; ++round) expected[m].push_back(methods[m](round));
  }
  const std::int64_t blocksBefore = zrk::testing::LiveBlocks();
  const zrkhost::LedgerSnapshot before = zrkhost::Ledger::Snapshot();

  zrk::ClearEntryPointCache();
  std::atomic<long> calls{0};
  std::atomic<long> wrong{0};
  std::atomic<bool> running{true};
  std::atomic<long> switches{0};
  StartLine start;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.Wait(kThreads + 1);
      for (int round = 0; round < kRounds; ++round) {
        // Each thread takes the methods in its own order.
        for (std::size_t k = 0; k < methods.size(); ++k) {
          const std::size_t m = (k + static_cast<std::size_t>(t)) % methods.size();
          if (methods[m](round) != expected[m][static_cast<std::size_t>(round)]) ++wrong;
          ++calls;
        }
      }
    });
  }
  std::thread switcher([&] {
    start.Wait(kThreads + 1);
    while (running.load()) {
      DebuggingSetter(switches % 2 == 0 ? 1 : 0);
      ++switches;
      std::this_thread::yield();
    }
    DebuggingSetter(0);
  });
  for (std::thread& thread : threads) thread.join();
  running = false;
  switcher.join();

  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(calls.load(), static_cast<long>(kThreads) * kRounds * static_cast<long>(methods.size()));
  EXPECT_GT(switches.load(), 0);
  EXPECT_EQ(zrk::testing::LiveBlocks(), blocksBefore);
  zrkhost::ExpectLedgerClean(before);
  EXPECT_TRUE(zrkhost::RaisedExceptions().empty());
  std::printf("threads: %ld calls from %d threads, %ld Debugging switches\n", calls.load(), kThreads,
              switches.load());
}

}  // namespace
}  // namespace base64_api
