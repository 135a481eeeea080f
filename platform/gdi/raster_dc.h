// Raster device contexts: memory contexts (CreateCompatibleDC, drawing into the selected bitmap)
// and page rasters for previews and window painting, which can be saved as PNG.
#pragma once

#include <windef.h>

#include <filesystem>
#include <vector>

namespace qvx::gdi {

// A white page of width by height pixels at dpi, reporting itself as a page of that size
// (PHYSICALWIDTH, PHYSICALHEIGHT, no offsets). Null for a size that cannot be had.
HDC CreateRasterDc(int width, int height, int dpi);
// The raster context's current picture as a PNG file; false for other contexts or a failed write.
bool SaveRasterPng(HDC hdc, const std::filesystem::path& file);
// The same picture as the bytes of a PNG file; empty for other contexts.
std::vector<unsigned char> RasterPngBytes(HDC hdc);
// Draws the picture of raster context `source` into raster context `target` with its top-left
// corner at (x, y), only inside `clip` (target pixels). False when either is no raster context.
bool DrawRaster(HDC target, int x, int y, HDC source, const RECT& clip);

}  // namespace qvx::gdi
