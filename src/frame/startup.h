// The library's only export and the frame's start-up steps.
#pragma once
#include "frame/host_types.h"

#if defined(_WIN32)
#define ZRK_EXPORT __declspec(dllexport)
#else
#define ZRK_EXPORT __attribute__((visibility("default")))
#endif

// Defined by the plug-in on top of the frame (src/plugin/): ConnectToHost,
// then the part's own start routine.
extern "C" ZRK_EXPORT void REALPluginMain(HostResolver resolver);

// The frame's steps of REALPluginMain: stores the resolver, reads the host
// version, chooses the SDK level and announces it. False when there is no
// resolver: then the part does not start.
bool ConnectToHost(HostResolver resolver);
void PluginStartup(const char* partName);

extern const char gVersionMarkerText[];  // ZRK_VERSION_MARKER of plugin_version.h
