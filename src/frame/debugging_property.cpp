#include "frame/debugging_property.h"

#include "frame/log.h"

namespace {
// The value of Hidden is an empty text: the host requires one, null is a defect.
AttributeDefinition gDebuggingAttributes[] = {
    {"Hidden", ""},
};
}  // namespace

PropertyDefinition gDebuggingProperty[] = {
    {nullptr, "Debugging", "Boolean", 38, reinterpret_cast<void*>(&DebuggingGetter),
     reinterpret_cast<void*>(&DebuggingSetter), 0, nullptr, 0, nullptr, zrk::CountOf(gDebuggingAttributes),
     gDebuggingAttributes},
};
