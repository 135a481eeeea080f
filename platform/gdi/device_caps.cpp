// A printer context's device capabilities: the job's medium and resolution as the application
// sees the page, turned for landscape as the driver turns it.
#include <cmath>

#include "gdi/printer_dc.h"

namespace qvx::gdi {

int PrinterDc::DeviceCaps(int index) const {
  const psdriver::PsJobSetup& setup = device_->Setup();
  const auto pixels = [&](double points) { return static_cast<int>(std::lround(points * setup.resolution / 72.0)); };
  const auto millimetres = [](double points) { return static_cast<int>(std::lround(points * 25.4 / 72.0)); };
  // Margins of the imageable area on the portrait sheet.
  const double left = setup.imageableLeft;
  const double bottom = setup.imageableBottom;
  const double top = setup.sheetHeight - setup.imageableTop;
  const double width = setup.imageableRight - setup.imageableLeft;
  const double height = setup.imageableTop - setup.imageableBottom;
  // Landscape pages run up the sheet: the page's left edge is the sheet's bottom edge and its top
  // edge the sheet's left edge.
  const bool turned = setup.landscape;
  switch (index) {
    case DRIVERVERSION: return 0x0100;
    case TECHNOLOGY: return DT_RASPRINTER;
    case HORZSIZE: return millimetres(turned ? height : width);
    case VERTSIZE: return millimetres(turned ? width : height);
    case HORZRES: return pixels(turned ? height : width);
    case VERTRES: return pixels(turned ? width : height);
    case LOGPIXELSX:
    case LOGPIXELSY: return setup.resolution;
    case PHYSICALWIDTH: return pixels(turned ? setup.sheetHeight : setup.sheetWidth);
    case PHYSICALHEIGHT: return pixels(turned ? setup.sheetWidth : setup.sheetHeight);
    case PHYSICALOFFSETX: return pixels(turned ? bottom : left);
    case PHYSICALOFFSETY: return pixels(turned ? left : top);
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    default: return 0;
  }
}

}  // namespace qvx::gdi
