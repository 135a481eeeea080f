/*
 * Gives the drawing tests two kinds of page and one way to compare them. A PaperDc collects what
 * is drawn on its context as PostScript in a string, Document() wraps that string into a complete
 * document, and RenderPostScript turns the document into a Picture through Ghostscript.
 * RasterPicture builds the same kind of Picture straight from a raster context, pixel by pixel.
 * The ink box found in either can then be compared in device pixels, provided both use the same
 * size and dpi.
 */
#include "drawing_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "gdi/dc_drawing.h"
#include "ghostscript.h"
#include "gdi/ps_draw.h"

namespace qvx::gdi::testing {
namespace {

class PaperContext final : public DrawingContext {
 public:
  PaperContext(int width, int height, int dpi, std::string& out) : width_(width), height_(height), dpi_(dpi) {
    // The sink keeps a reference to the caller's string, which therefore has to outlive this
    // context.
    auto surface = std::make_unique<PsDrawingSurface>(
        [&out](std::string_view ps) {
          out += ps;
          return true;
        },
        PageGeometry{dpi, dpi, height, 0, 0});
    // The page is begun before the move, because the local pointer is null afterwards.
    surface->BeginPage(true);
    SetSurface(std::move(surface));
  }
  int DeviceCaps(int index) const override {
    switch (index) {
      case LOGPIXELSX:
      case LOGPIXELSY: return dpi_;
      case HORZRES:
      // Physical and printable size are the same, so the page has no unprintable margins.
      case PHYSICALWIDTH: return width_;
      case VERTRES:
      case PHYSICALHEIGHT: return height_;
      case TECHNOLOGY: return DT_RASPRINTER;
      default: return 0;
    }
  }
  int width_, height_, dpi_;
};

}  // namespace

// Clips the area to the picture, then grows the box around each pixel darker than the threshold.
// The box starts inside out, so the first hit sets all four edges: a single dark pixel at (3, 4)
// gives left 3, top 4, right 4, bottom 5.
InkBox Picture::InkIn(const RECT& area, int threshold) const {
  InkBox box{width, height, 0, 0, 0};
  for (int y = std::max<int>(0, area.top); y < std::min<int>(height, area.bottom); ++y)
    for (int x = std::max<int>(0, area.left); x < std::min<int>(width, area.right); ++x)
      if (gray[static_cast<size_t>(y) * width + x] < threshold) {
        ++box.count;
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  // Without a hit the box is still inside out, so a zeroed one is returned instead.
  return box.count == 0 ? InkBox{} : box;
}

InkBox Picture::Ink(int threshold) const { return InkIn({0, 0, width, height}, threshold); }

PaperDc::PaperDc(int width, int height, int dpi) {
  auto text = std::make_unique<std::string>();
  postscript = text.release();
  hdc = AddDeviceContext(std::make_unique<PaperContext>(width, height, dpi, *postscript));
  // A point is 1/72 inch: 900 units at 300 dpi make 216 points.
  widthPoints = width * 72.0 / dpi;
  heightPoints = height * 72.0 / dpi;
}

// The context goes first because its surface still refers to the string.
PaperDc::~PaperDc() {
  DeleteDC(hdc);
  delete postscript;
}

std::string PaperDc::Document() const {
  return "%!PS-Adobe-3.0\n<< /PageSize [" + std::to_string(widthPoints) + " " + std::to_string(heightPoints) +
         "] >> setpagedevice\n/pagesave save def\n" + *postscript + "\npagesave restore showpage\n";
}

Picture RasterPicture(HDC rasterDc) {
  Picture picture;
  picture.width = GetDeviceCaps(rasterDc, HORZRES);
  picture.height = GetDeviceCaps(rasterDc, VERTRES);
  picture.gray.resize(static_cast<size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      // The plain mean of the channels counts strong colours as ink too: pure red gives 255 / 3 =
      // 85, below the default threshold of 128.
      const COLORREF c = GetPixel(rasterDc, x, y);
      picture.gray[static_cast<size_t>(y) * picture.width + x] =
          static_cast<unsigned char>((GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3);
    }
  return picture;
}

Picture RenderPostScript(const std::string& document, int dpi) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("qvx-gdi-gs-" + std::to_string(getpid()) + "-" + std::to_string(rand()));
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the file is complete before
  // Ghostscript reads it.
  std::ofstream(dir / "in.ps", std::ios::binary) << document;
  Picture picture;
  // One alpha bit switches antialiasing off, which keeps edges sharp enough to compare to the
  // pixel.
  const GhostscriptResult run = Ghostscript({"-sDEVICE=pgmraw", "-dGraphicsAlphaBits=1", "-dTextAlphaBits=1",
                                             "-r" + std::to_string(dpi), "-sOutputFile=" + (dir / "out.pgm").string()},
                                            dir / "in.ps");
  if (run.ok) {
    std::ifstream in(dir / "out.pgm", std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> std::ws;
    // Ghostscript puts a comment line after the magic number.
    while (in.peek() == '#') in.ignore(1 << 16, '\n');
    in >> picture.width >> picture.height >> maximum;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more would
    // swallow pixels whose value happens to be that of a blank or a newline.
    in.get();
    picture.gray.assign(std::istreambuf_iterator<char>(in), {});
    // A missing file, a cut-off picture or output of more than one page also ends here, as an
    // empty picture.
    if (magic != "P5" || picture.gray.size() != static_cast<size_t>(picture.width) * picture.height) picture = {};
  } else {
    // This records the failure without leaving the function, so the directory is still removed.
    ADD_FAILURE() << "Ghostscript failed: " << run.output;
  }
  std::filesystem::remove_all(dir);
  return picture;
}

}  // namespace qvx::gdi::testing
