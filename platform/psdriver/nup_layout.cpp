/*
 * Picks the grid that lets N pages print largest on a sheet, then maps a page's place to a cell of
 * it. Unsupported counts become a 1 by 1 grid, which returns the default layout early. CellOf
 * relies on columns and rows being at least 1.
 */
#include "psdriver/nup_layout.h"

#include <algorithm>
#include <utility>

namespace qvx::psdriver {
namespace {

// Columns and rows of a grid of n cells, the longer side first.
std::pair<int, int> GridOf(int n) {
  switch (n) {
    case 2: return {2, 1};
    case 4: return {2, 2};
    case 6: return {3, 2};
    case 9: return {3, 3};
    case 16: return {4, 4};
    default: return {1, 1};
  }
}

double ScaleOf(double pageWidth, double pageHeight, double areaWidth, double areaHeight, int columns, int rows) {
  return std::min(areaWidth / columns / pageWidth, areaHeight / rows / pageHeight);
}

}  // namespace

NupLayout ChooseNupLayout(int pagesPerSheet, double pageWidth, double pageHeight, double sheetWidth,
                          double sheetHeight) {
  const auto [longSide, shortSide] = GridOf(pagesPerSheet);
  NupLayout layout;
  if (longSide * shortSide == 1) return layout;
  layout.pagesPerSheet = longSide * shortSide;
  // Four candidates: the grid upright or turned a quarter, its long side across or up.
  struct Candidate {
    int angle, columns, rows;
  };
  const Candidate candidates[] = {
      {0, longSide, shortSide}, {0, shortSide, longSide}, {90, longSide, shortSide}, {90, shortSide, longSide}};
  double best = -1;
  for (const Candidate& c : candidates) {
    const double areaWidth = c.angle == 0 ? sheetWidth : sheetHeight;
    const double areaHeight = c.angle == 0 ? sheetHeight : sheetWidth;
    const double scale = ScaleOf(pageWidth, pageHeight, areaWidth, areaHeight, c.columns, c.rows);
    // Two 612 by 792 pages on a sheet of that size scale to 0.5 upright either way, but to
    // 396/612, about 0.647, turned with two columns, so that wins. The margin lets the earlier
    // candidate keep a tie.
    if (scale > best + 1e-9) {
      best = scale;
      layout.angle = c.angle;
      layout.columns = c.columns;
      layout.rows = c.rows;
    }
  }
  return layout;
}

NupCell CellOf(const NupLayout& layout, int place) {
  const int cells = layout.columns * layout.rows;
  // Adding cells keeps negative places in range: with four cells, -1 becomes 3.
  const int inSheet = ((place % cells) + cells) % cells;
  return {inSheet % layout.columns, layout.rows - 1 - inSheet / layout.columns};
}

}  // namespace qvx::psdriver
