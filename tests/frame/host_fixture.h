// A test fixture that puts the plug-in objects of this test program in
// front of a freshly reset host stand-in, with diagnostics captured. The
// SDK level a case sets is put back afterwards.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/debug_capture.h"
#include "resolver/entry_table.h"
#include "frame/entry_points.h"
#include "frame/globals.h"
#include "loading/host_settings.h"
#include "registry/registry.h"
#include "resolver/services.h"

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    zrkhost::InstallAllServices();
    zrkhost::ResetHostSettings();
    zrkhost::ClearMissing();
    zrkhost::ClearRegistrations();
    zrkhost::ResetLookupCounts();
    zrk::ClearEntryPointCache();
    gHostResolver = &zrkhost::HostResolve;
    gHostVersion = 0.0;
    gDebugging = false;
    savedLevel_ = gPluginSDKVersion;
    zrkhost::StartDebugCapture();
  }

  void TearDown() override {
    zrkhost::StopDebugCapture();
    zrkhost::ClearMissing();
    zrkhost::InstallAllServices();
    zrk::ClearEntryPointCache();
    gDebugging = false;
    gPluginSDKVersion = savedLevel_;
  }

  static std::vector<std::string> Lines() { return zrkhost::TakeDebugLines(); }

 private:
  std::int32_t savedLevel_ = 0;
};
