// The plug-in's string and exception bridges in front of a freshly reset
// host stand-in. Every test ends with the reference ledger checked and no
// working block left over; diagnostics lines are captured.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/debug_capture.h"
#include "resolver/entry_table.h"
#include "exception_objects/exceptions.h"
#include "exceptions/host_exception.h"
#include "frame/entry_points.h"
#include "frame/globals.h"
#include "ledger/ledger.h"
#include "ledger/ledger_expect.h"
#include "platform/blocks.h"
#include "resolver/services.h"
#include "text/strings_service.h"

constexpr double kOldestHost = 2011.04;   // before 2012.0
constexpr double kMiddleHost = 2012.02;   // from 2012.0, before 2013.0
constexpr double kNewestHost = 2021.03;   // from 2013.0

class StringHostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    zrkhost::InstallAllServices();
    zrkhost::ClearMissing();
    zrkhost::Ledger::Reset();
    zrkhost::ResetLookupCounts();
    gHostResolver = &zrkhost::HostResolve;
    zrk::InstallStringBuilderGuard();  // as the plug-in's start-up does
    UseHost(kNewestHost);
    gDebugging = false;
    zrk::testing::FailAllocationAt(0);
    blocksBefore_ = zrk::testing::LiveBlocks();
    zrkhost::StartDebugCapture();
    ledgerBefore_ = zrkhost::Ledger::Snapshot();
  }

  void TearDown() override {
    zrkhost::StopDebugCapture();
    zrkhost::ExpectLedgerClean(ledgerBefore_);
    EXPECT_EQ(zrk::testing::LiveBlocks(), blocksBefore_) << "working blocks left over";
    zrk::testing::FailAllocationAt(0);
    zrkhost::Ledger::Reset();
    zrkhost::ClearMissing();
    zrk::ClearEntryPointCache();
    gDebugging = false;
  }

  static void UseHost(double version) {
    gHostVersion = version;
    zrk::ClearEntryPointCache();
  }

  // Lines written since the last call.
  static std::vector<std::string> Lines() { return zrkhost::TakeDebugLines(); }
  static std::string Debug(const std::string& text) { return "ZRK Debug: " + text; }
  static std::vector<std::string> DebugLines(std::initializer_list<std::string> texts) {
    std::vector<std::string> lines;
    for (const std::string& text : texts) lines.push_back(Debug(text));
    return lines;
  }

  // Hands a result the plug-in built to the host, as a method return
  // does, and gives its bytes; the host's reference is dropped at once.
  static std::string TakeResult(REALstring result) {
    zrkhost::AdoptResult(result);
    std::string bytes = zrkhost::StringBytes(result);
    zrkhost::ReleaseString(result);
    return bytes;
  }

 private:
  zrkhost::LedgerSnapshot ledgerBefore_;
  std::int64_t blocksBefore_ = 0;
};

// Runs every case of a test with Debugging off and on.
class DebugSwitchFixture : public StringHostFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    StringHostFixture::SetUp();
    gDebugging = GetParam();
  }
  bool Debugging() const { return GetParam(); }
  // The lines expected when Debugging is on; none when it is off.
  std::vector<std::string> Expected(std::initializer_list<std::string> texts) const {
    return Debugging() ? DebugLines(texts) : std::vector<std::string>{};
  }
};
