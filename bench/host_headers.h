// The host stand-in's headers, where this revision keeps them: the benchmark
// also builds against older revisions for the baseline rounds (scripts/bench),
// some from before the stand-in had folders.
#pragma once
#if __has_include("resolver/entry_table.h")
#include "registry/instances.h"
#include "registry/registry.h"
#include "resolver/entry_table.h"
#include "resolver/services.h"
#include "text/strings_service.h"
#else
#include "entry_table.h"
#include "instances.h"
#include "registry.h"
#include "services.h"
#include "strings_service.h"
#endif
