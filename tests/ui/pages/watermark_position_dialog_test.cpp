// The position dialog (template 221) on a copy of the sheet's context, as the editor opens it: the
// radio buttons of each position code, the offset limit in the units shown, the spinners' steps,
// the unit switch with its rounding, and what OK and Cancel leave in the working position.
#include <gtest/gtest.h>
#include <winuser.h>

#include <string>

#include "panelkit_ids.h"
#include "watermark_editor_fixture.h"
#include "watermark_position_dialog.h"

namespace {

namespace drive = qvx::user::testing;

// Opens the position dialog on the fixture's context and drives it through its controls. The tests
// read the shown texts while it is open, and the position fields of the context once OK or Cancel
// has closed it.
class PositionDialog : public ui_test::WatermarkDialogs {
 protected:
  void Open(DWORD code, double vertical, double horizontal, BYTE inches = 1) {
    WatermarkSpec& watermark = context_->watermarkEdit;
    watermark = Named(u"Draft", u"DRAFT");
    watermark.position = code;
    watermark.offsetVertical = vertical;
    watermark.offsetHorizontal = horizontal;
    watermark.unitsInches = inches;
    // The working position starts with values that differ from the watermark's own, such as code
    // -1 where real codes run from 0 to 8. A test can therefore tell whether the dialog wrote a
    // field or left it alone.
    context_->positionCode = -1;
    context_->positionOffsetVertical = -5;
    context_->positionOffsetHorizontal = -5;
    context_->positionUnitsInches = 7;
    Run(IDD_WATERMARK_POSITION, panelkit::PositionDlgProc, context_.get(), u"Position Watermark");
  }
  std::u16string Vertical() { return State(IDC_POSITION_VERTICAL_OFFSET).text; }
  std::u16string Horizontal() { return State(IDC_POSITION_HORIZONTAL_OFFSET).text; }
  // One click on the spinner's upper or lower half.
  void Spin(int id, bool up) {
    const HWND spinner = Control(id);
    RECT client{};
    GetClientRect(spinner, &client);
    // The bottom of a client rectangle is exclusive, so bottom - 1 is the last row of pixels still
    // inside the spinner.
    const int y = up ? 1 : client.bottom - 1;
    SendMessageW(spinner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, y));
  }
  void Ok() {
    Click(IDOK);
    // A fatal failure here returns from this helper only; the calling test goes on to its next
    // line.
    ASSERT_EQ(1, run_->Result());
  }
};

TEST_F(PositionDialog, OpensWithTheRadiosOfTheCodeAndOkReturnsIt) {
  // Code 7 is top right. -0.25 lies exactly between two one-decimal values and is shown as -0.2;
  // OK then gives back that rounded text, not the -0.25 it was opened with.
  Open(7, 1.5, -0.25);
  EXPECT_EQ(BST_CHECKED, State(IDC_POSITION_TOP).checked);
  EXPECT_EQ(BST_CHECKED, State(IDC_POSITION_RIGHT).checked);
  EXPECT_EQ(BST_CHECKED, State(IDC_POSITION_INCHES).checked);
  EXPECT_EQ(u"1.5", Vertical());
  EXPECT_EQ(u"-0.2", Horizontal()) << "shown with one decimal";
  ASSERT_EQ("picture", State(IDC_WATERMARK_PREVIEW).kind);
  EXPECT_FALSE(State(IDC_WATERMARK_PREVIEW).png.empty());
  Ok();
  EXPECT_EQ(7, context_->positionCode);
  EXPECT_EQ(1.5, context_->positionOffsetVertical);
  EXPECT_EQ(-0.2, context_->positionOffsetHorizontal);
  EXPECT_EQ(1, context_->positionUnitsInches);
}

TEST_F(PositionDialog, EachRadioPairGivesItsCode) {
  constexpr int kVertical[] = {IDC_POSITION_TOP, IDC_POSITION_VERTICAL_CENTER, IDC_POSITION_BOTTOM};
  constexpr int kHorizontal[] = {IDC_POSITION_LEFT, IDC_POSITION_HORIZONTAL_CENTER, IDC_POSITION_RIGHT};
  // Rows follow kVertical and columns kHorizontal: bottom with left is kCodes[2][0], code 1, and
  // centre with centre is 0.
  constexpr LONG kCodes[3][3] = {{2, 5, 7}, {3, 0, 8}, {1, 4, 6}};
  Open(0, 0, 0);
  for (int v = 0; v < 3; ++v) {
    for (int h = 0; h < 3; ++h) {
      Click(kVertical[v]);
      Click(kHorizontal[h]);
      panelkit::PositionResult result{};
      // Collecting straight from the open dialog lets all nine pairs be tried in one run, without
      // an OK for each.
      ASSERT_TRUE(panelkit::CollectPosition(dialog_, &result, false));
      EXPECT_EQ(kCodes[v][h], result.positionCode) << v << "," << h;
    }
  }
  Click(IDCANCEL);
  EXPECT_EQ(2, run_->Result());
  EXPECT_EQ(-1, context_->positionCode) << "Cancel writes nothing";
  EXPECT_EQ(-5.0, context_->positionOffsetVertical);
}

TEST_F(PositionDialog, AnUnknownCodeChecksNoRadioAndCountsAsBottomRight) {
  Open(12, 0, 0);
  for (int id : {IDC_POSITION_TOP, IDC_POSITION_VERTICAL_CENTER, IDC_POSITION_BOTTOM, IDC_POSITION_LEFT,
                 IDC_POSITION_HORIZONTAL_CENTER, IDC_POSITION_RIGHT})
    EXPECT_EQ(BST_UNCHECKED, State(id).checked) << id;
  Ok();
  EXPECT_EQ(6, context_->positionCode);
}

TEST_F(PositionDialog, OffsetsBeyondTheLimitOrNotNumbersPutBackTheLastAcceptedValue) {
  Open(0, 2.0, 99999.0);
  EXPECT_EQ(u"0.0", Horizontal()) << "beyond 9999.9 inches when opened";
  // 2.0 stays the last accepted value through the whole loop, since no refused text replaces it.
  // 10000 is a valid number but exceeds 9999.9 inches.
  for (const char16_t* refused : {u"10000", u"", u"1.2.3", u"1-", u"abc"}) {
    Paste(IDC_POSITION_VERTICAL_OFFSET, refused);
    EXPECT_EQ(u"2.0", Vertical()) << psdriver_test::Narrow(refused);
  }
  // A number typed key by key passes through a lone sign or point, so these unfinished texts must
  // stay in the field. The limit itself is accepted with either sign.
  for (const char16_t* accepted : {u"-", u".", u"-.", u"9999.9", u"-9999.9"}) {
    Paste(IDC_POSITION_VERTICAL_OFFSET, accepted);
    EXPECT_EQ(accepted, Vertical());
  }
  Paste(IDC_POSITION_VERTICAL_OFFSET, u"-");
  Click(IDC_POSITION_MILLIMETRES);
  // The limit is held in inches: 9999.9 * 25.4 = 253997.46 mm, so the text refused above is
  // accepted after the switch.
  Paste(IDC_POSITION_HORIZONTAL_OFFSET, u"10000");
  EXPECT_EQ(u"10000", Horizontal()) << "393.7 inches";
  Ok();
  EXPECT_EQ(0.0, context_->positionOffsetVertical) << "a lone minus sign reads as 0";
  EXPECT_EQ(10000.0, context_->positionOffsetHorizontal);
  EXPECT_EQ(0, context_->positionUnitsInches);
}

// 253997.46 mm lies within the limit; shown again with one decimal (253997.5) it lies beyond it,
// and is still what a refused text gives back.
TEST_F(PositionDialog, ALastAcceptedValueRoundedBeyondTheLimitIsPutBackAsItIs) {
  Open(0, 0, 0, 0);
  Paste(IDC_POSITION_VERTICAL_OFFSET, u"253997.46");
  EXPECT_EQ(u"253997.46", Vertical());
  Paste(IDC_POSITION_VERTICAL_OFFSET, u"x");
  EXPECT_EQ(u"253997.5", Vertical());
  // OK must take the rounded text although it is 0.04 mm past the limit.
  Ok();
  EXPECT_EQ(253997.5, context_->positionOffsetVertical);
}

// An offset in inches, its text after the switch to millimetres, and its text after switching
// back.
struct Switch {
  double inches;
  const char16_t* millimetres;
  const char16_t* back;
};

// The base fixture already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class PositionUnits : public PositionDialog, public testing::WithParamInterface<Switch> {};

TEST_P(PositionUnits, SwitchRoundsToOneDecimalWithinTheLimit) {
  // The horizontal offset is the negated vertical one, so each case covers both signs.
  Open(0, GetParam().inches, -GetParam().inches);
  Click(IDC_POSITION_MILLIMETRES);
  EXPECT_EQ(GetParam().millimetres, Vertical());
  EXPECT_EQ(u"-" + std::u16string(GetParam().millimetres), Horizontal());
  EXPECT_EQ(1, context_->offsetsInMillimetres);
  // A second conversion would turn 25.4 into 645.2.
  Click(IDC_POSITION_MILLIMETRES);
  EXPECT_EQ(GetParam().millimetres, Vertical()) << "the unit already shown";
  Click(IDC_POSITION_INCHES);
  EXPECT_EQ(GetParam().back, Vertical());
  EXPECT_EQ(u"-" + std::u16string(GetParam().back), Horizontal());
  EXPECT_EQ(0, context_->offsetsInMillimetres);
  Click(IDCANCEL);
}

// 0.1 inch is 2.54 mm, shown as 2.5, and 2.5 / 25.4 = 0.098 rounds back to 0.1. 9999.9 inches is
// 253997.46 mm; the nearest decimal, 253997.5, would pass the limit, so 253997.4 is expected.
INSTANTIATE_TEST_SUITE_P(Offsets, PositionUnits,
                         testing::Values(Switch{1.0, u"25.4", u"1.0"}, Switch{0.1, u"2.5", u"0.1"},
                                         Switch{9999.9, u"253997.4", u"9999.9"}));

TEST_F(PositionDialog, SpinnersStepByTheUnitAndStopAtTheLimit) {
  Open(0, 2.5, -9999.9);
  Spin(IDC_POSITION_VERTICAL_SPIN, true);
  EXPECT_EQ(u"2.6", Vertical());
  Spin(IDC_POSITION_VERTICAL_SPIN, false);
  Spin(IDC_POSITION_VERTICAL_SPIN, false);
  EXPECT_EQ(u"2.4", Vertical());
  Spin(IDC_POSITION_HORIZONTAL_SPIN, false);
  EXPECT_EQ(u"-9999.9", Horizontal()) << "the down arrow at the limit";
  Paste(IDC_POSITION_VERTICAL_OFFSET, u"2.5");
  Click(IDC_POSITION_MILLIMETRES);
  // The switch has just converted the field to 63.5, so 2.5 is pasted again. One step is 0.1 in
  // inches but 1 in millimetres, hence 3.5.
  Paste(IDC_POSITION_VERTICAL_OFFSET, u"2.5");
  Spin(IDC_POSITION_VERTICAL_SPIN, true);
  EXPECT_EQ(u"3.5", Vertical());
  // This one click sets both offsets to zero; the units stay in millimetres.
  Click(IDC_POSITION_CENTER_WATERMARK);
  EXPECT_EQ(u"0.0", Vertical());
  EXPECT_EQ(u"0.0", Horizontal());
  Ok();
  EXPECT_EQ(0, context_->positionCode);
  EXPECT_EQ(0.0, context_->positionOffsetVertical);
  EXPECT_EQ(0, context_->positionUnitsInches) << "in the units shown";
}

}  // namespace
