// What the drawing tests share: a printer-like context whose drawing becomes PostScript in a
// string, Ghostscript to render that PostScript, and the ink found in a picture.
#pragma once

#include <wingdi.h>

#include <string>
#include <vector>

namespace qvx::gdi::testing {

// Pixels that are not white; an empty box (count 0) when there are none.
struct InkBox {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  long count = 0;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> gray;  // row by row, 0 black, 255 white
  InkBox Ink(int threshold = 128) const;
  InkBox InkIn(const RECT& area, int threshold = 128) const;
};

// A page of width by height device units at dpi that draws as PostScript; Page() is the
// PostScript of one page drawn so far.
struct PaperDc {
  PaperDc(int width, int height, int dpi);
  ~PaperDc();
  HDC hdc = nullptr;
  std::string* postscript = nullptr;
  double widthPoints = 0;
  double heightPoints = 0;
  // A whole document with the page, ready for Ghostscript.
  std::string Document() const;
};

// The raster context's picture in gray levels.
Picture RasterPicture(HDC rasterDc);
// Renders a PostScript document at dpi; an empty picture when Ghostscript fails.
Picture RenderPostScript(const std::string& document, int dpi);

}  // namespace qvx::gdi::testing
