// Registration: hands the definition records to the host after checking
// them, adapting their flags to the host's version and, for SDK level 9,
// converting them to the level-9 layouts. Runs once, inside REALPluginMain.
// Whatever goes to the host is the host's for the life of the process.
#pragma once
#include <cstdint>

#include "frame/definitions.h"

// The module that gathers the global methods on hosts that want one; set
// once and never freed.
extern ModuleDefinition* gGlobalsModule;

// Checks, adapts and registers a class through "PluginRegisterClass".
void RegisterClassDefinition(ClassDefinition* record);
// Registers `count` global methods: one by one through
// "PluginRegisterMethod" on hosts before 2013.0 and from 3000.0, otherwise
// as copies gathered into the module "<part>GlobalsZRK", which also carries
// the hidden Debugging property.
void RegisterGlobalMethods(MethodDefinition* table, std::int32_t count);
// Checks, completes and registers a module through "PluginRegisterModule".
void RegisterModuleDefinition(ModuleDefinition* record);

// Rewrites one flags word for the running host version.
void AdaptFlags(std::uint32_t& flags);
