// Process-wide state of the frame. Written inside REALPluginMain (and
// gDebugging by the Debugging property); registered methods only read it.
#pragma once
#include <atomic>
#include <cstdint>

#include "frame/host_types.h"

extern HostResolver gHostResolver;
extern double gHostVersion;
extern std::int32_t gPluginSDKVersion;
extern const char* gpartname;
extern const char* gVersionMarker;
// Atomic so that a Debugging setter on one thread and a logger on another
// never race; one byte wide in effect, relaxed ordering.
extern std::atomic<bool> gDebugging;

// Host versions at which behaviour changes (compared with >=).
namespace zrk::hostversion {
constexpr double k2010_029 = 2010.029;
constexpr double k2012_0 = 2012.0;
constexpr double k2013_0 = 2013.0;
constexpr double k2013_03 = 2013.03;
constexpr double k2013_04 = 2013.04;
constexpr double k2020_02 = 2020.02;
constexpr double k3000_0 = 3000.0;
}  // namespace zrk::hostversion

constexpr std::int32_t kCurrentREALControlVersion = 15;
