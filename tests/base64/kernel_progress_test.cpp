// The progress class's events on text with bytes to skip at irregular
// places, under every kernel table: the checkpointed run that the class's
// DecodeBase64 drives, with a hook that raises what the class raises at a
// checkpoint (a yield when Yield is on, then Working with position / n,
// whose true answer cancels), must give the scalar table's events, count,
// cancel and written bytes. tests/e2e checks the class itself on such text.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base64_text_layouts.h"
#include "kernel_suite.h"

namespace zrk::testing {
namespace {

// A yield in the event list; Working values are never negative.
constexpr double kYield = -1.0;

// One handler set: Yield on from the start or switched on by a Working
// call, and the Working call that answers true (0: none).
struct Handlers {
  bool yieldFromStart = false;
  std::size_t yieldFromWorking = 0;
  std::size_t cancelAtWorking = 0;
};

struct ClassRun {
  Handlers handlers;
  std::int32_t n = 0;
  bool yield = false;
  std::size_t workingCalls = 0;
  std::vector<double> events;

  static bool AtCheckpoint(void* context, std::int32_t position) {
    auto& run = *static_cast<ClassRun*>(context);
    if (run.yield) run.events.push_back(kYield);
    run.events.push_back(static_cast<double>(position) / static_cast<double>(run.n));
    ++run.workingCalls;
    if (run.workingCalls == run.handlers.yieldFromWorking) run.yield = true;
    return run.workingCalls == run.handlers.cancelAtWorking;
  }
};

struct Outcome {
  std::vector<double> events;
  Bytes written;  // the whole buffer, bytes never written included
  ::Base64RunResult result;
};

template <typename Entry>
Outcome RunClass(const Bytes& text, const Handlers& handlers) {
  ClassRun run;
  run.handlers = handlers;
  run.n = static_cast<std::int32_t>(text.size());
  run.yield = handlers.yieldFromStart;
  GuardedOutput out(text.size() * 3 / 4, 0xA5);
  const ::Base64RunResult result = Entry::Decode(text.data(), out.data(), run.n, {&ClassRun::AtCheckpoint, &run});
  EXPECT_TRUE(out.GuardIntact()) << "decode wrote past its output: n=" << text.size();
  return {run.events, out.Contents(), result};
}

template <typename Entry>
class KernelProgressTest : public KernelFixture<Entry> {};

TYPED_TEST_SUITE(KernelProgressTest, AllKernels, KernelNames);

TYPED_TEST(KernelProgressTest, EventsOnIrregularTextsMatchScalar) {
  std::mt19937 random(20);
  std::vector<std::pair<std::string, TextLayout>> layouts;
  for (const NamedLayout& named : UserLayouts()) layouts.emplace_back(named.name, named.layout);
  // Padding late in the text ends the run after some checkpoints.
  TextLayout padded = Strays(16, 40);
  padded.paddingOneIn = 20000;
  layouts.emplace_back("strays and a late \"=\"", padded);
  for (const auto& [name, layout] : layouts) {
    Bytes data(60000 + random() % 3);
    for (auto& byte : data) byte = static_cast<unsigned char>(random());
    Bytes clean(static_cast<std::size_t>(Base64EncodedLength(static_cast<std::int32_t>(data.size()), 0, 0)));
    base64::EncodeScalar(data.data(), clean.data(), static_cast<std::int32_t>(data.size()), 0, nullptr, 0);
    const Bytes text = LayOut(clean, layout, static_cast<std::uint32_t>(random()));
    const Outcome whole = RunClass<ScalarTable>(text, {});
    ASSERT_GE(whole.events.size(), 2u) << name;
    std::vector<Handlers> runs = {{}, {true, 0, 0}, {false, 2, 0}};
    for (std::size_t k = 1; k <= whole.events.size(); ++k) runs.push_back({k % 2 == 0, 0, k});
    for (const Handlers& handlers : runs) {
      const Outcome expected = RunClass<ScalarTable>(text, handlers);
      const Outcome got = RunClass<TypeParam>(text, handlers);
      const std::string what = name + ", yield " + std::to_string(handlers.yieldFromStart) + " from Working " +
                               std::to_string(handlers.yieldFromWorking) + ", cancel at Working " +
                               std::to_string(handlers.cancelAtWorking);
      ASSERT_EQ(got.events, expected.events) << what;
      ASSERT_EQ(got.result.count, expected.result.count) << what;
      ASSERT_EQ(got.result.canceled, expected.result.canceled) << what;
      ASSERT_EQ(got.written, expected.written) << what;
    }
  }
}

}  // namespace
}  // namespace zrk::testing
