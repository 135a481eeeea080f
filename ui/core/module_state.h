// State of the Panelkit module as a whole: its instance handle (for string and dialog resources),
// the class factory's lock count and the number of live plug-in objects.
#pragma once

#include <windef.h>

namespace panelkit {

HINSTANCE ModuleInstance();
void SetModuleInstance(HINSTANCE instance);

// IClassFactory::LockServer.
void LockServer(bool lock);
void ObjectCreated();
void ObjectDestroyed();

// True while an object is alive or a lock is held.
bool ModuleInUse();

}  // namespace panelkit
