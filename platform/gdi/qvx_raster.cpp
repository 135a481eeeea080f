// The graphics layer's part of the platform's interface for its programs: raster contexts.
#include <qvx_platform.h>

#include "gdi/raster_dc.h"

HDC QvxCreateRasterDc(int width, int height, int dpi) { return qvx::gdi::CreateRasterDc(width, height, dpi); }

std::vector<unsigned char> QvxRasterPngBytes(HDC hdc) { return qvx::gdi::RasterPngBytes(hdc); }
