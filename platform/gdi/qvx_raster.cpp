// The graphics layer's part of the platform's interface for its programs: raster contexts.
#include <qvx_platform.h>

#include "gdi/raster_dc.h"

HDC QvxCreateRasterDc(int width, int height, int dpi) { return qvx::gdi::CreateRasterDc(width, height, dpi); }

bool QvxSaveRasterPng(HDC hdc, const std::filesystem::path& file) { return qvx::gdi::SaveRasterPng(hdc, file); }
