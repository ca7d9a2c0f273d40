// The host stand-in's exception classes: instances created by class name
// ("PluginNewInstance"), the properties Message and ErrorNumber
// ("REALSetPropValueString", "REALSetPropValueInteger" and its older name
// "REALSetPropValueInt"), "RuntimeRaiseException" and "REALUnlockObject".
// Every raise is recorded; the ledger counts the plug-in's object
// references.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zrkhost {

// The classes the host knows: RuntimeException, OutOfMemoryException,
// OutOfBoundsException, IllegalCastException, NilObjectException,
// UnsupportedOperationException. Any other name gives null.
struct RaisedException {
  std::string className;
  std::string message;          // the Message property's text
  bool messageSet = false;      // REALSetPropValueString was called for it
  std::uint32_t messageEncoding = 0xFFFFFFFFu;  // of the string set; none: 0xFFFFFFFF
  std::int32_t errorNumber = -1;
  bool errorNumberSet = false;
  std::string errorNumberSetter;  // "REALSetPropValueInteger" or "REALSetPropValueInt"
};

// Every exception raised since the last ClearRaisedExceptions, in order.
std::vector<RaisedException> RaisedExceptions();
// Forgets them and drops the host's hold on their objects.
void ClearRaisedExceptions();

// Switch: PluginNewInstance gives null for this class name.
void RefuseClass(const std::string& className, bool refuse);

// Objects alive, and the references of them that the plug-in holds.
int LiveObjects();
int PluginObjectReferences();

// Frees every object, forgets raises, refusals and faults.
void ResetExceptions();
// Faults seen by the object entry points (e.g. an unlock of an object the
// plug-in does not hold).
std::vector<std::string> ObjectFaults();

void InstallExceptions();

}  // namespace zrkhost
