// A module that carries nothing but Panelkit's compiled resources, so the tests can read them
// the way Panelkit does, through its own module handle.
#include <windef.h>

DECLSPEC_EXPORT int PanelkitStringsModule() { return 1; }
