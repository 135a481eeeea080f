// Compiled as part of the registry, which sits below the graphics layer: must not compile.
#include "gdi/raster_dc.h"
