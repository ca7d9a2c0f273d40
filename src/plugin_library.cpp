// The plug-in library is the whole of zrk_plugin_objects, linked as one
// archive; its only export, REALPluginMain, is defined in frame/plugin_main.cpp.
#include "frame/plugin_main.h"
