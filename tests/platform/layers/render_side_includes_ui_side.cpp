// Compiled as part of the core driver's render side, which sits below its UI side (same folder):
// must not compile.
#include "psdriver/core_ui.h"
