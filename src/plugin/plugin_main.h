// The part's own start routine, run at the end of REALPluginMain.
#pragma once

// Starts the part "Base64": PluginStartup, then registers the class
// Base64ZRK and the global methods.
void PartMain();
