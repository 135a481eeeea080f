// Object lifetimes: selection hands back the previous object, a selected object survives
// DeleteObject, stock objects are never deleted; regions and SaveDC levels.
#include <gtest/gtest.h>
#include <wingdi.h>

#include "gdi/raster_dc.h"

namespace {

// Each test gets a fresh context, so the defaults that the tests expect, such as the black pen,
// are not disturbed by an earlier test.
class DrawingObjects : public ::testing::Test {
 protected:
  void SetUp() override { hdc = qvx::gdi::CreateRasterDc(100, 100, 96); }
  void TearDown() override { DeleteDC(hdc); }
  HDC hdc = nullptr;
};

TEST_F(DrawingObjects, SelectReturnsThePreviousObjectAndSelectedOnesAreNotDeleted) {
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
  HGDIOBJ original = SelectObject(hdc, pen);
  EXPECT_EQ(original, GetStockObject(BLACK_PEN));
  EXPECT_FALSE(DeleteObject(pen));  // still selected
  LOGPEN described{};
  // The refused deletion must leave the pen intact, so its description is still readable.
  ASSERT_EQ(GetObjectW(pen, sizeof described, &described), static_cast<int>(sizeof described));
  EXPECT_EQ(described.lopnWidth.x, 3);
  EXPECT_EQ(described.lopnColor, RGB(1, 2, 3));
  // Selecting the original hands the pen back and ends the context's hold on it, so the next
  // deletion succeeds.
  EXPECT_EQ(SelectObject(hdc, original), pen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(GetObjectW(pen, sizeof described, &described), 0);  // gone
  // A stale handle is refused rather than selected.
  EXPECT_EQ(SelectObject(hdc, pen), nullptr);
}

// Two holders are told apart here: the current state, which lets go of the brush first, and the
// saved level, which goes on holding it until it is restored.
TEST_F(DrawingObjects, ASavedLevelKeepsItsObjectsAlive) {
  HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
  HGDIOBJ original = SelectObject(hdc, brush);
  const int level = SaveDC(hdc);
  SelectObject(hdc, original);
  EXPECT_FALSE(DeleteObject(brush));  // the saved level still holds it
  ASSERT_TRUE(RestoreDC(hdc, level));
  EXPECT_EQ(GetCurrentObject(hdc, OBJ_BRUSH), brush);
  // RestoreDC made the brush current again, so it has to be deselected once more before it can be
  // deleted.
  SelectObject(hdc, original);
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_FALSE(RestoreDC(hdc, -1));  // no level left
}

TEST_F(DrawingObjects, StockObjectsOutliveDeleteObject) {
  for (int index : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, BLACK_PEN, WHITE_PEN, NULL_PEN, DC_PEN, DC_BRUSH,
                    SYSTEM_FONT, DEFAULT_GUI_FONT}) {
    HGDIOBJ stock = GetStockObject(index);
    ASSERT_NE(stock, nullptr) << index;
    // Deleting a stock object reports success yet does nothing: the same handle comes back and
    // still has a type.
    EXPECT_TRUE(DeleteObject(stock));
    EXPECT_EQ(GetStockObject(index), stock);
    EXPECT_NE(GetObjectType(stock), 0u) << index;
  }
  // Index 9 is a gap in the stock numbering, between NULL_PEN (8) and OEM_FIXED_FONT (10).
  EXPECT_EQ(GetStockObject(9), nullptr);
}

TEST_F(DrawingObjects, StateSettersAnswerThePreviousValue) {
  EXPECT_EQ(SetTextColor(hdc, RGB(205, 205, 205)), RGB(0, 0, 0));
  EXPECT_EQ(GetTextColor(hdc), RGB(205, 205, 205));
  EXPECT_EQ(SetBkMode(hdc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(GetBkMode(hdc), TRANSPARENT);
  EXPECT_EQ(SetTextAlign(hdc, TA_UPDATECP), static_cast<UINT>(TA_LEFT | TA_TOP));
  EXPECT_EQ(SetGraphicsMode(hdc, GM_ADVANCED), GM_COMPATIBLE);
  EXPECT_EQ(SetDCPenColor(hdc, RGB(9, 9, 9)), RGB(0, 0, 0));
  // The level records the grey text colour and TRANSPARENT; both are then changed, so the values
  // read after RestoreDC can only come from the level.
  const int level = SaveDC(hdc);
  SetTextColor(hdc, RGB(1, 1, 1));
  SetBkMode(hdc, OPAQUE);
  ASSERT_TRUE(RestoreDC(hdc, level));
  EXPECT_EQ(GetTextColor(hdc), RGB(205, 205, 205));
  EXPECT_EQ(GetBkMode(hdc), TRANSPARENT);
  // Background modes are 1 and 2; for anything else 0 means failure, not a previous mode.
  EXPECT_EQ(SetBkMode(hdc, 7), 0);
}

struct Combination {
  int mode;
  int complexity;
  RECT box;
};

// The squares overlap in 5..10 on both axes. AND leaves that one rectangle. DIFF leaves an L shape
// whose bounding box is still that of the first square, and XOR has the same box as OR although
// the overlap is missing. COPY ignores the second square.
TEST(Regions, CombineRectangles) {
  const Combination cases[] = {
      {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}},
      {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}},
      {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}},
      {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}},
      {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}},
  };
  for (const Combination& c : cases) {
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    // CombineRgn needs an existing region as its target and replaces what it holds, so an empty
    // one will do.
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.complexity) << c.mode;
    RECT box{};
    GetRgnBox(out, &box);
    EXPECT_EQ(box.left, c.box.left) << c.mode;
    EXPECT_EQ(box.top, c.box.top) << c.mode;
    EXPECT_EQ(box.right, c.box.right) << c.mode;
    EXPECT_EQ(box.bottom, c.box.bottom) << c.mode;
    for (HRGN r : {a, b, out}) DeleteObject(r);
  }
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(20, 0, 30, 10);
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(out, a, b, RGN_AND), NULLREGION);
  // A region joined with itself remains one rectangle, so the result is simple although the mode
  // is OR.
  EXPECT_EQ(CombineRgn(out, a, a, RGN_OR), SIMPLEREGION);
  for (HRGN r : {a, b, out}) DeleteObject(r);
}

}  // namespace
