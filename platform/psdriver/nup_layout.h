// How several pages share one sheet: the turn of the page grid and its columns and rows, chosen
// for the largest pages, and each page's cell on its sheet.
#pragma once

namespace qvx::psdriver {

struct NupLayout {
  int pagesPerSheet = 1;  // cells per sheet; 1 is no N-up
  int angle = 0;          // 0 or 90: the grid is turned with the page
  int columns = 1;
  int rows = 1;
};

struct NupCell {
  int column;  // from the left of the grid
  int row;     // from the bottom of the grid
};

// pagesPerSheet is 2, 4, 6, 9 or 16 (anything else is one page per sheet). Sizes in points.
NupLayout ChooseNupLayout(int pagesPerSheet, double pageWidth, double pageHeight, double sheetWidth,
                          double sheetHeight);

// The cell of a page's place on its sheet (0 is the first page of the sheet): left to right, then
// top to bottom.
NupCell CellOf(const NupLayout& layout, int place);

}  // namespace qvx::psdriver
