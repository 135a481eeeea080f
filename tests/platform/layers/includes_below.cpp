// Compiled as part of the registry: the base below it is in reach.
#include "base/unicode.h"

int LayerProbe() { return static_cast<int>(qvx::base::FromUtf8("x").size()); }
