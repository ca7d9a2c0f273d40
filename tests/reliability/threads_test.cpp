// Every method of the plug-in from 8 threads at once, each thread with a
// Base64ZRK instance of its own and its events, all started together right
// after the entry-point slots were emptied and before anything in this
// program ran the codec: the slots fill and the kernel table is chosen
// while the calls race. A ninth thread switches Debugging all the while.
// Every result is checked against the answer of one thread alone (worked
// out after the race, so that the race is the codec's first use), every
// call is counted, and each instance sees Start, Working and Finished for
// each of its own conversions.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base64_api_fixture.h"
#include "frame/log.h"
#include "frame/entry_points.h"
#include "platform/blocks.h"
#include "plugin_methods.h"

namespace base64_api {
namespace {

constexpr int kThreads = 8;

// 150 rounds; ZRK_THREAD_ROUNDS asks for another number (the helgrind run,
// where every call costs fifty times as much, takes fewer).
int Rounds() {
  const char* text = std::getenv("ZRK_THREAD_ROUNDS");
  const int rounds = text != nullptr ? std::atoi(text) : 0;
  return rounds > 0 ? rounds : 150;
}

using zrktest::PluginMethod;

// The method's ordinary arguments with the first one cut to a length that
// changes from round to round.
std::vector<CallValue> ArgumentsOfRound(const PluginMethod& method, int round) {
  std::vector<CallValue> arguments = method.arguments;
  std::string& first = *arguments.at(0).bytes;
  first.resize(std::min(first.size(), static_cast<std::size_t>(round % 7) * 900 + 5));
  return arguments;
}

// A call's whole answer (result and by-reference values) as a 64-bit
// FNV-1a digest, so that the answers of every call fit in memory.
std::uint64_t Digest(const CallResult& result) {
  std::string answer = result.bytes.value_or("nil");
  for (const CallValue& value : result.byRefValues) {
    answer += "|" + value.bytes.value_or("nil") + "|" + std::to_string(value.integer);
  }
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : answer) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

// One call as the host makes it; false when the host could not make it.
bool CallOnce(const PluginMethod& method, HostInstance instance, int round, std::uint64_t& digest) {
  CallResult result;
  std::string error;
  if (!zrkhost::CallMethod(method.method, zrktest::IsClassMethod(method) ? instance : nullptr,
                           ArgumentsOfRound(method, round), result, error)) {
    return false;
  }
  digest = Digest(result);
  return true;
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

// Each conversion of an instance is Start, Working events, Finished; the
// number of conversions, or -1 when the events do not follow that order.
int Conversions(const std::vector<HostEvent>& events) {
  int conversions = 0;
  bool open = false;
  for (const HostEvent& e : events) {
    if (e.name == "Start") {
      if (open) return -1;
      open = true;
    } else if (e.name == "Working") {
      if (!open) return -1;
    } else if (e.name == "Finished") {
      if (!open || e.canceled) return -1;
      open = false;
      ++conversions;
    }
  }
  return open ? -1 : conversions;
}

using Threads = Base64Api;

TEST_F(Threads, EveryMethodFromEightThreadsAtOnce) {
  const std::vector<PluginMethod>& methods = zrktest::PluginMethods();
  const int rounds = Rounds();
  const int classMethods =
      static_cast<int>(std::count_if(methods.begin(), methods.end(), zrktest::IsClassMethod));
  std::vector<HostInstance> instances;
  for (int t = 0; t < kThreads; ++t) instances.push_back(NewBase64());
  const std::int64_t blocksBefore = zrk::testing::LiveBlocks();
  const zrkhost::LedgerSnapshot before = zrkhost::Ledger::Snapshot();

  zrk::ClearEntryPointCache();
  // Each thread's answers, by round and method.
  std::vector<std::vector<std::uint64_t>> answers(kThreads, std::vector<std::uint64_t>(rounds * methods.size()));
  std::atomic<long> calls{0};
  std::atomic<long> failedCalls{0};
  std::atomic<bool> running{true};
  std::atomic<long> switches{0};
  StartLine start;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.Wait(kThreads + 1);
      for (int round = 0; round < rounds; ++round) {
        // Each thread takes the methods in its own order.
        for (std::size_t k = 0; k < methods.size(); ++k) {
          const std::size_t m = (k + static_cast<std::size_t>(t)) % methods.size();
          if (!CallOnce(methods[m], instances[t], round, answers[t][round * methods.size() + m])) ++failedCalls;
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

  // Each instance ran its own thread's class conversions, each in order.
  std::map<HostInstance, std::vector<HostEvent>> eventsOf;
  for (const HostEvent& e : zrkhost::TakeEvents()) eventsOf[e.instance].push_back(e);
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(Conversions(eventsOf[instances[t]]), rounds * classMethods) << "instance of thread " << t;
  }

  EXPECT_EQ(failedCalls.load(), 0);
  EXPECT_EQ(calls.load(), static_cast<long>(kThreads) * rounds * static_cast<long>(methods.size()));
  EXPECT_GT(switches.load(), 0);
  EXPECT_EQ(zrk::testing::LiveBlocks(), blocksBefore);
  zrkhost::ExpectLedgerClean(before);
  EXPECT_TRUE(zrkhost::RaisedExceptions().empty());

  // The answers of one thread alone.
  long wrong = 0;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t m = 0; m < methods.size(); ++m) {
      std::uint64_t expected = 0;
      ASSERT_TRUE(CallOnce(methods[m], instances[0], round, expected)) << methods[m].label;
      for (int t = 0; t < kThreads; ++t) wrong += answers[t][round * methods.size() + m] != expected;
    }
  }
  EXPECT_EQ(wrong, 0);
  std::printf("threads: %ld calls from %d threads, %ld Debugging switches\n", calls.load(), kThreads,
              switches.load());
}

}  // namespace
}  // namespace base64_api
