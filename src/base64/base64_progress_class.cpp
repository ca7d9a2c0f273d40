// The class Base64ZRK: the standard-alphabet conversions of EncodeBase64ZRK
// and DecodeBase64ZRK with the events Start, Working and Finished, yielding
// to the host and cancelling from Working. Every call fetches the
// instance's handlers anew; at each checkpoint Yield and the Working
// handler are read from the instance data again, and the Finished handler
// at the end, because the host may run Xojo code (which may change Yield
// or call the same instance again) whenever the run yields.
#include <cstddef>

#include "base64_codec/base64_codec.h"
#include "base64/base64_methods.h"
#include "base64/base64_progress_class.h"
#include "frame/definitions.h"
#include "frame/entry_points.h"
#include "frame/globals.h"
#include "platform/blocks.h"
#include "strings/host_string.h"
#include "strings/rb_bytes.h"

namespace {

// Event handlers, called as plain C routines with the instance first.
extern "C" {
typedef void (*StartHandler)(REALobject instance);
typedef RBBoolean (*WorkingHandler)(REALobject instance, double percent);
typedef void (*FinishedHandler)(REALobject instance, std::uint32_t wascanceled);
}

// The instance's handler of one event.
void* EventHandler(REALobject instance, Base64ZRKEvent index) {
  return GetEventInstance(instance, &gBase64ZRKEvents[index]);
}

Base64ProgressData* DataOf(REALobject instance) {
  if (instance == nullptr) return nullptr;
  return reinterpret_cast<Base64ProgressData*>(reinterpret_cast<unsigned char*>(instance) +
                                               gBase64ZRKClass.forSystemUse);
}

// One conversion of one call. The handler slots are read through the
// instance data at each use, never cached here.
class ProgressRun {
 public:
  // Fetches the three handlers into the instance data.
  explicit ProgressRun(REALobject instance) : instance_(instance), data_(DataOf(instance)) {
    if (data_ == nullptr) return;
    data_->startHandler = EventHandler(instance, kStartEvent);
    data_->workingHandler = EventHandler(instance, kWorkingEvent);
    data_->finishedHandler = EventHandler(instance, kFinishedEvent);
  }

  void RaiseStart() const {
    if (data_ == nullptr) return;
    if (auto start = reinterpret_cast<StartHandler>(data_->startHandler)) start(instance_);
  }

  void RaiseFinished(bool canceled) const {
    if (data_ == nullptr) return;
    if (auto finished = reinterpret_cast<FinishedHandler>(data_->finishedHandler)) {
      finished(instance_, canceled ? 1u : 0u);
    }
  }

  // The codec's checkpoint hook for an input of n bytes.
  Base64Checkpoint Checkpoint(std::int32_t n) {
    n_ = n;
    return Base64Checkpoint{&ProgressRun::AtCheckpoint, this};
  }

 private:
  // Yields when Yield is set (with or without a Working handler), then asks
  // Working, whose true answer cancels the run.
  static bool AtCheckpoint(void* context, std::int32_t position) {
    const auto& run = *static_cast<const ProgressRun*>(context);
    if (run.data_ == nullptr) return false;
    if (run.data_->Yield != 0) REALYieldToRB();
    auto working = reinterpret_cast<WorkingHandler>(run.data_->workingHandler);
    if (working == nullptr) return false;
    return IsTrue(working(run.instance_, static_cast<double>(position) / static_cast<double>(run.n_)));
  }

  REALobject instance_;
  Base64ProgressData* data_;
  std::int32_t n_ = 0;
};

// Runs `convert` (the codec's checkpoint form) between Start and Finished
// and builds the result, telling the builder what `known` says of its
// bytes (null: nothing). An empty input needs no block: Start, then
// Finished(false), and nil. A missing block raises no event at all.
template <typename Convert>
REALstring RunWithProgress(ProgressRun& run, std::int32_t n, std::int64_t blockSize, Convert convert,
                           const SevenBitExceptCopiesOf* known = nullptr) {
  if (n <= 0) {
    run.RaiseStart();
    run.RaiseFinished(false);
    return nullptr;
  }
  BlockOwner block(AllocZeroed(blockSize));
  if (!block) return nullptr;
  run.RaiseStart();
  const Base64RunResult result = convert(block.bytes(), run.Checkpoint(n));
  run.RaiseFinished(result.canceled);
  if (result.canceled || result.count <= 0) return nullptr;
  if (known != nullptr) return REALBuildUnicodeString(block.get(), result.count, zrk::encoding::kUnknown, *known);
  return REALBuildUnicodeString(block.get(), result.count, zrk::encoding::kUnknown);
}

}  // namespace

extern "C" {

REALstring Base64ZRK_EncodeBase64(REALobject instance, REALstring s, std::int32_t breakposition,
                                  REALstring breakstring) {
  ProgressRun run(instance);
  if (s == nullptr) return nullptr;
  rbBytes source(s);
  rbBytes breaks(breakstring);
  const std::int32_t n = source.length();
  const std::int32_t L = breaks.length();
  // The text is alphabet characters and copies of the break string.
  const SevenBitExceptCopiesOf known{breaks.data(), L};
  return RunWithProgress(
      run, n, Base64EncodedLength(n, breakposition, L),
      [&](unsigned char* out, Base64Checkpoint checkpoint) {
        return Base64EncodeWithCheckpoints(source.data(), out, n, breakposition, breaks.data(), L, checkpoint);
      },
      &known);
}

REALstring Base64ZRK_DecodeBase64(REALobject instance, REALstring s) {
  ProgressRun run(instance);
  if (s == nullptr) return nullptr;
  rbBytes text(s);
  const std::int32_t n = text.length();
  return RunWithProgress(run, n, Base64DecodeBound(n), [&](unsigned char* out, Base64Checkpoint checkpoint) {
    return Base64DecodeWithCheckpoints(text.data(), out, n, checkpoint);
  });
}

}  // extern "C"
