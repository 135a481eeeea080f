// The platform API's umbrella header, as plug-ins include it.
#pragma once

#include "windef.h"
#include "winerror.h"
#include "winbase.h"
