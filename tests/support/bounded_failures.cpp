#include "bounded_failures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <memory>
#include <string>

namespace zrktest {
namespace {

constexpr std::size_t kLongestMessage = 4000;  // bytes of one failure message
constexpr int kPrintedFailures = 20;           // per test
constexpr int kFailuresBeforeStopping = 500;   // per test

// Forwards every event to GoogleTest's own printer, the failures bounded.
class BoundedFailurePrinter : public ::testing::TestEventListener {
 public:
  explicit BoundedFailurePrinter(::testing::TestEventListener* printer) : printer_(printer) {}

  void OnTestProgramStart(const ::testing::UnitTest& test) override { printer_->OnTestProgramStart(test); }
  void OnTestIterationStart(const ::testing::UnitTest& test, int iteration) override {
    printer_->OnTestIterationStart(test, iteration);
  }
  void OnEnvironmentsSetUpStart(const ::testing::UnitTest& test) override {
    printer_->OnEnvironmentsSetUpStart(test);
  }
  void OnEnvironmentsSetUpEnd(const ::testing::UnitTest& test) override { printer_->OnEnvironmentsSetUpEnd(test); }
  void OnTestSuiteStart(const ::testing::TestSuite& suite) override { printer_->OnTestSuiteStart(suite); }
  void OnTestStart(const ::testing::TestInfo& info) override {
    failures_ = 0;
    printer_->OnTestStart(info);
  }
  void OnTestDisabled(const ::testing::TestInfo& info) override { printer_->OnTestDisabled(info); }
  void OnTestEnd(const ::testing::TestInfo& info) override { printer_->OnTestEnd(info); }
  void OnTestSuiteEnd(const ::testing::TestSuite& suite) override { printer_->OnTestSuiteEnd(suite); }
  void OnEnvironmentsTearDownStart(const ::testing::UnitTest& test) override {
    printer_->OnEnvironmentsTearDownStart(test);
  }
  void OnEnvironmentsTearDownEnd(const ::testing::UnitTest& test) override {
    printer_->OnEnvironmentsTearDownEnd(test);
  }
  void OnTestIterationEnd(const ::testing::UnitTest& test, int iteration) override {
    printer_->OnTestIterationEnd(test, iteration);
  }
  void OnTestProgramEnd(const ::testing::UnitTest& test) override { printer_->OnTestProgramEnd(test); }

  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (!result.failed()) {
      printer_->OnTestPartResult(result);
      return;
    }
    const int failure = ++failures_;
    if (failure <= kPrintedFailures) {
      printer_->OnTestPartResult(Bounded(result));
    } else if (failure == kPrintedFailures + 1) {
      std::printf("(further failures of this test are counted, not printed)\n");
    }
    if (failure >= kFailuresBeforeStopping) {
      std::printf("stopping: %d failures in one test; a check fails in a loop\n", failure);
      std::fflush(stdout);
      std::_Exit(1);
    }
  }

 private:
  static ::testing::TestPartResult Bounded(const ::testing::TestPartResult& result) {
    std::string message = result.message();
    if (message.size() > kLongestMessage) {
      const std::size_t cut = message.size() - kLongestMessage;
      message.resize(kLongestMessage);
      message += "\n... (" + std::to_string(cut) + " more bytes of this message not shown)";
    }
    return ::testing::TestPartResult(result.type(), result.file_name(), result.line_number(), message.c_str());
  }

  std::unique_ptr<::testing::TestEventListener> printer_;
  std::atomic<int> failures_{0};  // assertions may fail on any thread
};

}  // namespace

void InstallBoundedFailurePrinter() {
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  ::testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
  if (printer != nullptr) listeners.Append(new BoundedFailurePrinter(printer));
}

}  // namespace zrktest
