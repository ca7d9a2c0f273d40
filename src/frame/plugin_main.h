// The library's only export and the part's start routines.
#pragma once
#include "frame/host_types.h"

#if defined(_WIN32)
#define ZRK_EXPORT __declspec(dllexport)
#else
#define ZRK_EXPORT __attribute__((visibility("default")))
#endif

extern "C" ZRK_EXPORT void REALPluginMain(HostResolver resolver);

void PartMain();
void PluginStartup(const char* partName);

extern const char gVersionMarkerText[];  // ZRK_VERSION_MARKER of plugin_version.h
