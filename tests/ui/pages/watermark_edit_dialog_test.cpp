// The watermark editor (template 132) opened as the Watermark page opens it, for Add and for Edit,
// on a real printer's store: what it shows, the checks of its typed numbers with the last accepted
// values they put back, the name checks of OK in their order, and what reaches the store.
#include <gtest/gtest.h>
#include <winuser.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gdi/raster_dc.h"
#include "panelkit_ids.h"
#include "watermark_drawing.h"
#include "watermark_edit_dialog.h"
#include "watermark_editor_fixture.h"

namespace {

namespace drive = qvx::user::testing;

// Each way in fills the context's `watermarkEdit` and `watermarkEditIsNew`, and for Edit the old
// name, before `Run` starts the dialog, because the dialog procedure is handed nothing but the
// context pointer. The tests then drive the controls and look in two places for the outcome: the
// context, which holds the working copy, and the store, read back through `Stored`.
class WatermarkEditor : public ui_test::WatermarkDialogs {
 protected:
  void OpenAdd() {
    SetWatermarkDefaults(&context_->watermarkEdit);
    context_->watermarkEditIsNew = 1;
    Run(IDD_WATERMARK_EDIT, panelkit::WatermarkEditDlgProc, context_.get(), u"Add Watermark");
  }
  // Finds the window by `caption`, so a test that expects another title has to pass it. The
  // defaults go into the record before the stored one is read over them. The old name is zeroed
  // over its whole length first, because `copy` writes no terminator and a second call with a
  // shorter name would otherwise keep the tail of the longer one.
  void OpenEdit(const std::u16string& name, const std::u16string& caption = u"Edit Watermark") {
    context_->watermarkEditIsNew = 0;
    SetWatermarkDefaults(&context_->watermarkEdit);
    std::fill(std::begin(context_->watermarkEditOldName), std::end(context_->watermarkEditOldName), 0);
    name.copy(context_->watermarkEditOldName, 127);
    panelkit::ReadWatermark(printer_.handle, name.c_str(), &context_->watermarkEdit);
    Run(IDD_WATERMARK_EDIT, panelkit::WatermarkEditDlgProc, context_.get(), caption);
  }
  // The assertion leaves only this helper when it fails, not the test that called it.
  void Save(const WatermarkSpec& record) { ASSERT_TRUE(panelkit::SaveWatermark(printer_.handle, &record)); }
  std::u16string Text(int id) { return State(id).text; }
  // Gives the entry text at the first selected index. A size typed into the box that is not in the
  // list has no selection and gives "(none)"; use `Text` for such a value.
  std::u16string Selected(int id) {
    const auto state = State(id);
    return state.selected.empty() ? u"(none)" : state.items[static_cast<size_t>(state.selected.front())];
  }
  // For an OK that must close the editor. Where a refusal is expected, use `ClickForError`, which
  // reads and closes the box that would otherwise stay open over the dialog.
  void Ok() {
    Click(IDOK);
    ASSERT_EQ(IDOK, run_->Result());
  }
};

TEST_F(WatermarkEditor, AddOpensWithTheDefaultsAndOkDisabled) {
  OpenAdd();
  EXPECT_FALSE(State(IDOK).enabled);
  EXPECT_EQ(u"72", Selected(IDC_EDIT_SIZE));
  const auto sizes = State(IDC_EDIT_SIZE).items;
  ASSERT_EQ(33u, sizes.size());
  EXPECT_EQ(u"8", sizes.front());
  EXPECT_EQ(u"72", sizes.back());
  EXPECT_EQ((std::vector<std::u16string>{u"Aqua", u"Black", u"Blue", u"Brown", u"Gray", u"Green", u"Navy", u"Orange",
                                         u"Pink", u"Purple", u"Red", u"White", u"Yellow"}),
            State(IDC_EDIT_COLOR).items);
  EXPECT_EQ(u"Black", Selected(IDC_EDIT_COLOR));
  EXPECT_EQ(u"100", Text(IDC_EDIT_INTENSITY));
  EXPECT_EQ(u"0", Text(IDC_EDIT_ANGLE));
  EXPECT_EQ("right", State(IDC_EDIT_INTENSITY).align) << "the display shows the numbers right-aligned";
  EXPECT_EQ("right", State(IDC_EDIT_ANGLE).align);
  EXPECT_EQ("", State(IDC_EDIT_NAME).align);
  EXPECT_FALSE(State(IDC_EDIT_CONFIGURE_DYNAMIC).enabled);

  // The printer's faces, each once whatever its letter case, in order; "Arial" when offered.
  const auto faces = State(IDC_EDIT_FONT).items;
  // Must hold before `faces.front()` is used as the fallback below.
  ASSERT_FALSE(faces.empty());
  // The strict comparison checks order and uniqueness together: "Arial" followed by "ARIAL"
  // compares as 0 and fails, just as a wrong order does.
  for (size_t i = 1; i < faces.size(); ++i) EXPECT_LT(lstrcmpiW(faces[i - 1].c_str(), faces[i].c_str()), 0)
        << psdriver_test::Narrow(faces[i - 1]) << " before " << psdriver_test::Narrow(faces[i]);
  // The faces depend on the printer, so the expected choice is worked out from the list: "Arial"
  // where it is there, else the first entry.
  const bool arial = std::find(faces.begin(), faces.end(), u"Arial") != faces.end();
  EXPECT_EQ(arial ? u"Arial" : faces.front(), Selected(IDC_EDIT_FONT));

  // A spinner's range may be set with its ends either way round, so the smaller and the larger end
  // are compared rather than the minimum and the maximum.
  const auto range = State(IDC_EDIT_ANGLE_SPIN);
  EXPECT_EQ(-180, std::min(range.rangeMin, range.rangeMax));
  EXPECT_EQ(180, std::max(range.rangeMin, range.rangeMax));
  // The library may already hold entries, so the count is compared with itself before and after
  // Cancel, not with a fixed number.
  const DWORD stored = panelkit::CountWatermarks(printer_.handle);
  Click(IDCANCEL);
  EXPECT_EQ(IDCANCEL, run_->Result());
  EXPECT_EQ(stored, panelkit::CountWatermarks(printer_.handle));
}

TEST_F(WatermarkEditor, OkNeedsANameAndATextThatAreNotBlank) {
  OpenAdd();
  // A name alone does not enable OK; the text is still empty here.
  ASSERT_TRUE(drive::Type(Control(IDC_EDIT_NAME), u"Memo"));
  EXPECT_FALSE(State(IDOK).enabled);
  ASSERT_TRUE(drive::Type(Control(IDC_EDIT_TEXT), u"   "));
  EXPECT_FALSE(State(IDOK).enabled) << "a text of spaces";
  Paste(IDC_EDIT_TEXT, u"MEMO");
  EXPECT_TRUE(State(IDOK).enabled);
  Paste(IDC_EDIT_NAME, u"  ");
  EXPECT_FALSE(State(IDOK).enabled) << "a name of spaces";
  Paste(IDC_EDIT_NAME, u"  Memo  ");
  Ok();
  EXPECT_EQ(u"  Memo", std::u16string(context_->watermarkEdit.name)) << "trailing spaces go, leading ones stay";
  // `Stored` starts from the defaults, whose size and intensity are also 72 and 100, so those two
  // checks could pass for a record that was never saved. `found` rules that out.
  bool found = false;
  const WatermarkSpec stored = Stored(u"  Memo", &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(u"MEMO", std::u16string(stored.text));
  EXPECT_EQ(72, stored.fontSize);
  EXPECT_EQ(100, stored.intensity);
}

// One name to enter and the whole message it must bring up, down to the two spaces between its
// sentences.
struct NameCase {
  const char16_t* name;
  std::optional<std::u16string> message;  // none: saved
};

// Each `NameCase` runs as a test of its own, with a fresh `SetUp`, so a name saved by one case
// cannot make the next one a duplicate.
class WatermarkNames : public WatermarkEditor, public testing::WithParamInterface<NameCase> {};

TEST_P(WatermarkNames, AreCheckedForANewWatermark) {
  // The entry that "Draft" and "dRAFT" collide with.
  Save(Named(u"Draft", u"DRAFT"));
  OpenAdd();
  const DWORD stored = panelkit::CountWatermarks(printer_.handle);
  Paste(IDC_EDIT_NAME, GetParam().name);
  Paste(IDC_EDIT_TEXT, u"Some text");
  // One comparison covers both outcomes: a message equals only the same message, and an empty
  // optional equals only the case where no box came.
  EXPECT_EQ(GetParam().message, ClickForError(IDOK));
  if (GetParam().message) {
    EXPECT_TRUE(State(IDC_EDIT_NAME).focused);
    EXPECT_EQ(stored, panelkit::CountWatermarks(printer_.handle)) << "nothing saved";
    Click(IDCANCEL);
    EXPECT_EQ(IDCANCEL, run_->Result());
  } else {
    EXPECT_EQ(IDOK, run_->Result());
    EXPECT_TRUE(panelkit::WatermarkExists(printer_.handle, GetParam().name));
  }
}

// The two checks treat letter case differently. "dRAFT" is refused because of the stored "Draft",
// so the duplicate check ignores case, while "(none)" is saved and only the exact "(None)" is
// reserved.
INSTANTIATE_TEST_SUITE_P(
    Add, WatermarkNames,
    testing::Values(
        NameCase{u"Draft", u"The name of the watermark you have entered already exists.  Please enter another name."},
        NameCase{u"dRAFT", u"The name of the watermark you have entered already exists.  Please enter another name."},
        NameCase{u"(None)", u"You may not create a watermark named (None).  Please enter a new name."},
        NameCase{u"(none)", std::nullopt}, NameCase{u"Internal", std::nullopt}));

// A rename is a save under the new name and a removal of the old one, so the count taken with
// "Draft" and "Taken" stored must be the same at the end.
TEST_F(WatermarkEditor, EditSavesUnchangedRenamesAndRefusesATakenName) {
  WatermarkSpec draft = Named(u"Draft", u"DRAFT");
  // A size other than the default 72, so that finding 40 under the new name shows that the
  // record's values moved with it.
  draft.fontSize = 40;
  Save(draft);
  Save(Named(u"Taken", u"TAKEN"));

  OpenEdit(u"Draft");
  const DWORD stored = panelkit::CountWatermarks(printer_.handle);
  EXPECT_TRUE(State(IDOK).enabled);
  EXPECT_EQ(u"40", Text(IDC_EDIT_SIZE));
  Paste(IDC_EDIT_TEXT, u"DRAFT COPY");
  Ok();
  EXPECT_EQ(u"DRAFT COPY", std::u16string(Stored(u"Draft").text)) << "the same name skips the duplicate check";

  OpenEdit(u"Draft");
  Paste(IDC_EDIT_NAME, u"Taken");
  // `value_or` turns a missing box into a readable mismatch. The refusal leaves the editor open,
  // and the next name is pasted into the same dialog.
  EXPECT_EQ(u"The name of the watermark you have entered already exists.  Please enter another name.",
            ClickForError(IDOK).value_or(u"(no message)"));
  Paste(IDC_EDIT_NAME, u"Preliminary");
  Ok();
  EXPECT_EQ(u"Preliminary", std::u16string(context_->watermarkEdit.name));
  EXPECT_FALSE(panelkit::WatermarkExists(printer_.handle, u"Draft")) << "the old entry is removed";
  EXPECT_EQ(40, Stored(u"Preliminary").fontSize);
  EXPECT_EQ(stored, panelkit::CountWatermarks(printer_.handle));
}

// Walks each number box through accepted and refused texts in one editor, so every expected value
// depends on the steps before it: a refused text brings back whatever that box last accepted.
TEST_F(WatermarkEditor, TypedNumbersOutsideTheirRulesPutBackTheLastAcceptedValue) {
  Save(Named(u"Draft", u"DRAFT"));
  OpenEdit(u"Draft");
  Paste(IDC_EDIT_INTENSITY, u"5");
  EXPECT_EQ(u"5", Text(IDC_EDIT_INTENSITY));
  ASSERT_TRUE(drive::PressKey(Control(IDC_EDIT_INTENSITY), VK_END));
  // Deleting the only digit leaves an empty box, which is refused, so the 5 comes back.
  ASSERT_TRUE(drive::Type(Control(IDC_EDIT_INTENSITY), u"\b"));
  EXPECT_EQ(u"5", Text(IDC_EDIT_INTENSITY)) << "the last digit deleted";
  Paste(IDC_EDIT_INTENSITY, u"150");
  EXPECT_EQ(u"5", Text(IDC_EDIT_INTENSITY));
  Paste(IDC_EDIT_INTENSITY, u"0");
  EXPECT_EQ(u"5", Text(IDC_EDIT_INTENSITY));
  // Typed rather than pasted, so each prefix is checked in turn: "4", "40", then "40-". The
  // trailing minus stays in the box, and the value saved at the end is 40.
  TypeOver(IDC_EDIT_INTENSITY, u"40-");
  EXPECT_EQ(u"40-", Text(IDC_EDIT_INTENSITY)) << "a minus after the digits passes";

  Paste(IDC_EDIT_ANGLE, u"45");
  // Over 180, a lone minus, a minus between digits, a leading space and no text at all. Each puts
  // 45 back, so every round starts from the same text.
  for (const char16_t* refused : {u"200", u"-", u"4-5", u" 45", u""}) {
    Paste(IDC_EDIT_ANGLE, refused);
    EXPECT_EQ(u"45", Text(IDC_EDIT_ANGLE)) << psdriver_test::Narrow(refused);
  }
  // The lowest angle, pasted whole: typing it would begin with a lone minus, which the loop above
  // shows to be refused.
  Paste(IDC_EDIT_ANGLE, u"-180");
  EXPECT_EQ(u"-180", Text(IDC_EDIT_ANGLE));

  // The size box's typed part, edited from the keyboard. Picking an entry is not checked and does
  // not change the last accepted size; a refused text is put back selected, so typing replaces it.
  const HWND size = Control(IDC_EDIT_SIZE);
  // The last accepted size is still the record's 72 after this pick. The typed 0 makes "600", and
  // its refusal therefore brings back 72 and not 60.
  Choose(IDC_EDIT_SIZE, u"60");
  ASSERT_TRUE(drive::Focus(size));
  ASSERT_TRUE(drive::PressKey(size, VK_END));
  ASSERT_TRUE(drive::Type(size, u"0"));
  EXPECT_EQ(u"72", Text(IDC_EDIT_SIZE)) << "600 is beyond 500";
  ASSERT_TRUE(drive::Type(size, u"0"));
  EXPECT_EQ(u"72", Text(IDC_EDIT_SIZE)) << "0 is below 1";
  ASSERT_TRUE(drive::Type(size, u"19"));
  EXPECT_EQ(u"19", Text(IDC_EDIT_SIZE));
  // The first backspace leaves "1", which is accepted and replaces 19 as the last accepted size.
  // The second empties the box, so "1" returns.
  ASSERT_TRUE(drive::Type(size, u"\b\b"));
  EXPECT_EQ(u"1", Text(IDC_EDIT_SIZE)) << "an emptied box shows the last accepted size";
  // End drops the selection that the put-back text has. Without it the 4 would replace the 1 and
  // give "4" instead of "14".
  ASSERT_TRUE(drive::PressKey(size, VK_END));
  ASSERT_TRUE(drive::Type(size, u"4"));
  EXPECT_EQ(u"14", Text(IDC_EDIT_SIZE));
  Ok();
  const WatermarkSpec stored = Stored(u"Draft");
  EXPECT_EQ(40, stored.intensity);
  EXPECT_EQ(-180.0, stored.angle);
  EXPECT_EQ(14, stored.fontSize) << "a size that is not in the list";
}

TEST_F(WatermarkEditor, SpinnersStepByOneAndWrapAroundAtTheirEnds) {
  OpenAdd();
  // Presses the mouse one pixel inside the top edge for the upper arrow, or one pixel inside the
  // bottom edge for the lower one. `SendMessageW` returns after the dialog's thread has handled
  // the press, so the box can be read at once.
  const auto spin = [&](int id, bool up) {
    RECT client{};
    GetClientRect(Control(id), &client);
    SendMessageW(Control(id), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, up ? 1 : client.bottom - 1));
  };
  spin(IDC_EDIT_INTENSITY_SPIN, true);
  EXPECT_EQ(u"1", Text(IDC_EDIT_INTENSITY)) << "100 wraps to 1";
  spin(IDC_EDIT_INTENSITY_SPIN, false);
  EXPECT_EQ(u"100", Text(IDC_EDIT_INTENSITY));
  Paste(IDC_EDIT_ANGLE, u"179");
  spin(IDC_EDIT_ANGLE_SPIN, true);
  EXPECT_EQ(u"180", Text(IDC_EDIT_ANGLE));
  spin(IDC_EDIT_ANGLE_SPIN, true);
  EXPECT_EQ(u"-180", Text(IDC_EDIT_ANGLE));
  // The spinner's value also becomes the last accepted angle, the one a refused text would bring
  // back.
  EXPECT_EQ(-180.0, context_->angleLastValid);
  Click(IDCANCEL);
}

// Values the editor has no entry for are replaced when it opens, and OK then stores the
// replacements: the angle 200 becomes 0, the unlisted colour becomes the first entry, Aqua, and
// the character set 128 becomes 0. The size 13 is kept, because the size box also takes typed
// text.
TEST_F(WatermarkEditor, StoredValuesOutsideTheListsOpenAsTheEditorCanShowThem) {
  WatermarkSpec odd = Named(u"Odd", u"ODD");
  odd.angle = 200;
  odd.color = RGB(1, 2, 3);
  odd.charSet = 128;
  odd.fontSize = 13;
  odd.fontStyle = 3;
  // 5 has two bits set, and two of the three effect boxes come up checked: strikeout and outline,
  // but not underline.
  odd.effects = 5;
  odd.dynamicText = 1;
  Save(odd);
  OpenEdit(u"Odd");
  EXPECT_EQ(u"0", Text(IDC_EDIT_ANGLE));
  // The angle is already replaced in the working copy when the dialog opens, before any OK.
  EXPECT_EQ(0.0, context_->watermarkEdit.angle);
  EXPECT_EQ(u"Aqua", Selected(IDC_EDIT_COLOR));
  EXPECT_EQ(u"13", Text(IDC_EDIT_SIZE));
  EXPECT_TRUE(State(IDC_EDIT_SIZE).selected.empty());
  EXPECT_EQ(BST_CHECKED, State(IDC_EDIT_BOLD).checked);
  EXPECT_EQ(BST_CHECKED, State(IDC_EDIT_ITALICS).checked);
  EXPECT_EQ(BST_CHECKED, State(IDC_EDIT_STRIKEOUT).checked);
  EXPECT_EQ(BST_UNCHECKED, State(IDC_EDIT_UNDERLINE).checked);
  EXPECT_EQ(BST_CHECKED, State(IDC_EDIT_OUTLINE).checked);
  EXPECT_TRUE(State(IDC_EDIT_CONFIGURE_DYNAMIC).enabled);
  Ok();
  const WatermarkSpec stored = Stored(u"Odd");
  EXPECT_EQ(RGB(0, 255, 255), stored.color);
  EXPECT_EQ(0u, stored.charSet);
  EXPECT_EQ(13, stored.fontSize);
  EXPECT_EQ(3u, stored.fontStyle);
  EXPECT_EQ(5u, stored.effects);
}

// The name "Missing" is not in the store and the record is not marked new. The dialog then has
// another caption and leaves its lists unfilled.
TEST_F(WatermarkEditor, AnEditWithoutARecordOpensEmptyAndOnlyCancelLeaves) {
  OpenEdit(u"Missing", u"Create Watermark");
  const DWORD stored = panelkit::CountWatermarks(printer_.handle);
  EXPECT_EQ(u"", Text(IDC_EDIT_NAME));
  EXPECT_TRUE(State(IDC_EDIT_FONT).items.empty());
  EXPECT_TRUE(State(IDC_EDIT_COLOR).items.empty());
  // The name is empty too, but the message that comes is the one about the size.
  EXPECT_EQ(u"The font size must be a positive number.  Please enter a font size greater than zero.",
            ClickForError(IDOK).value_or(u"(no message)"));
  EXPECT_TRUE(State(IDC_EDIT_SIZE).focused);
  Click(IDCANCEL);
  EXPECT_EQ(IDCANCEL, run_->Result());
  EXPECT_EQ(stored, panelkit::CountWatermarks(printer_.handle));
}

// OK is enabled for any text that is not blank; the variables in it are checked when it is
// pressed. A refusal leaves the editor open, so the corrected text goes into the same dialog.
TEST_F(WatermarkEditor, DynamicTextIsCheckedOnOk) {
  OpenAdd();
  Paste(IDC_EDIT_NAME, u"Stamp");
  Paste(IDC_EDIT_TEXT, u"%nosuchvariable%");
  Click(IDC_EDIT_DYNAMIC);
  EXPECT_TRUE(State(IDC_EDIT_CONFIGURE_DYNAMIC).enabled);
  EXPECT_EQ(u"The dynamic watermark text you have entered is not valid.  Please correct errors in the text.  Please "
            u"see the help for the exact syntax of dynamic watermark variables.",
            ClickForError(IDOK).value_or(u"(no message)"));
  EXPECT_TRUE(State(IDC_EDIT_TEXT).focused);
  Paste(IDC_EDIT_TEXT, u"%Username% %pagenumber%");
  Ok();
  EXPECT_EQ(1, Stored(u"Stamp").dynamicText);
}

// The position passes through three places: the Position dialog's own controls, the context's
// working `positionCode`, and the store. Each OK moves it on by one place, and a Cancel stops it
// there.
TEST_F(WatermarkEditor, ThePositionDialogWorksOnACopyTakenBackOnlyOnOk) {
  Save(Named(u"Draft", u"DRAFT"));
  OpenEdit(u"Draft");
  Click(IDC_EDIT_POSITION);
  // A second window over the editor, so its controls are looked up on `position` and not through
  // `Control`, which searches the editor.
  HWND position = drive::WaitForWindow(u"Position Watermark");
  ASSERT_NE(nullptr, position);
  EXPECT_EQ(BST_CHECKED, drive::ReadControl(drive::FindControl(position, IDC_POSITION_VERTICAL_CENTER)).checked);
  ASSERT_TRUE(drive::Click(drive::FindControl(position, IDC_POSITION_BOTTOM)));
  ASSERT_TRUE(drive::Click(drive::FindControl(position, IDC_POSITION_RIGHT)));
  ASSERT_TRUE(drive::Click(drive::FindControl(position, IDCANCEL)));
  EXPECT_EQ(0, context_->positionCode) << "Cancel keeps the working position";

  Click(IDC_EDIT_POSITION);
  position = drive::WaitForWindow(u"Position Watermark");
  ASSERT_NE(nullptr, position);
  ASSERT_TRUE(drive::Click(drive::FindControl(position, IDC_POSITION_BOTTOM)));
  ASSERT_TRUE(drive::Click(drive::FindControl(position, IDC_POSITION_RIGHT)));
  ASSERT_TRUE(drive::Click(drive::FindControl(position, IDC_POSITION_MILLIMETRES)));
  ASSERT_TRUE(drive::Click(drive::FindControl(position, IDOK)));
  // Bottom and right together give 6; centred both ways, as the record began, is 0.
  EXPECT_EQ(6, context_->positionCode);
  EXPECT_EQ(0, context_->positionUnitsInches);
  EXPECT_EQ(0u, Stored(u"Draft").position) << "the store changes only on the editor's OK";
  Click(IDCANCEL);
  EXPECT_EQ(IDCANCEL, run_->Result());
  EXPECT_EQ(0u, Stored(u"Draft").position) << "nor on its Cancel";

  // Opening again reads the stored 0, so the 6 from the cancelled editor is gone. Only Top is
  // clicked, the horizontal choice stays centred, and the result is 5.
  OpenEdit(u"Draft");
  Click(IDC_EDIT_POSITION);
  position = drive::WaitForWindow(u"Position Watermark");
  ASSERT_NE(nullptr, position);
  ASSERT_TRUE(drive::Click(drive::FindControl(position, IDC_POSITION_TOP)));
  ASSERT_TRUE(drive::Click(drive::FindControl(position, IDOK)));
  Ok();
  EXPECT_EQ(5u, Stored(u"Draft").position) << "top centre";
}

TEST_F(WatermarkEditor, DynamicVariablesDialogHandsTheTextBackAndForth) {
  OpenAdd();
  Paste(IDC_EDIT_TEXT, u"Page ");
  // The Configure button is disabled until this box is checked.
  Click(IDC_EDIT_DYNAMIC);
  // Adds "Page number" in the variables dialog and leaves by OK or Cancel. The entry is looked up
  // by its text, so the list's order does not matter.
  const auto configure = [&](bool ok) {
    Click(IDC_EDIT_CONFIGURE_DYNAMIC);
    const HWND variables = drive::WaitForWindow(u"Configure Dynamic Watermarks");
    ASSERT_NE(nullptr, variables);
    const HWND list = drive::FindControl(variables, IDC_VARIABLES_LIST);
    const auto items = drive::ReadControl(list).items;
    const auto at = std::find(items.begin(), items.end(), u"Page number");
    ASSERT_NE(items.end(), at);
    ASSERT_TRUE(drive::Choose(list, {static_cast<int>(at - items.begin())}));
    ASSERT_TRUE(drive::Click(drive::FindControl(variables, IDC_VARIABLES_ADD)));
    ASSERT_TRUE(drive::Click(drive::FindControl(variables, ok ? IDOK : IDCANCEL)));
  };
  configure(false);
  EXPECT_EQ(u"Page ", Text(IDC_EDIT_TEXT)) << "Cancel";
  configure(true);
  // The variable is added after the text handed over, whose trailing space is kept, and the
  // cancelled round has left nothing behind.
  EXPECT_EQ(u"Page %pagenumber%", Text(IDC_EDIT_TEXT));
  Click(IDCANCEL);
}

// The preview is the watermark that the controls describe, painted as DrawWatermarkPreview paints
// it into a box of the same size.
TEST_F(WatermarkEditor, PreviewShowsTheWatermarkAsTheControlsDescribeIt) {
  OpenAdd();
  const HWND preview = Control(IDC_WATERMARK_PREVIEW);
  ASSERT_EQ("picture", State(IDC_WATERMARK_PREVIEW).kind);
  // Paints the record into a bitmap of the preview's client size and returns its PNG bytes. The
  // comparison is of whole images, so every field of `record` must match the controls, not only
  // the one a step changes.
  const auto expected = [&](const WatermarkSpec& record) {
    RECT client{};
    GetClientRect(preview, &client);
    const HDC dc = qvx::gdi::CreateRasterDc(client.right, client.bottom, 96);
    EXPECT_EQ(1, panelkit::DrawWatermarkPreview(dc, preview, &record, printer_.handle));
    auto png = qvx::gdi::RasterPngBytes(dc);
    DeleteDC(dc);
    return png;
  };
  WatermarkSpec record = Named(u"Internal", u"Internal");
  // The editor chooses the face from the printer's list, so the expected record takes it from the
  // box. `copy` adds no terminator, hence the next line.
  Selected(IDC_EDIT_FONT).copy(record.fontFace, 63);
  record.fontFace[Selected(IDC_EDIT_FONT).size()] = 0;
  const auto blank = State(IDC_WATERMARK_PREVIEW).png;
  Paste(IDC_EDIT_NAME, u"Internal");
  Paste(IDC_EDIT_TEXT, u"Internal");
  const auto typed = State(IDC_WATERMARK_PREVIEW).png;
  // Shows that typing repainted the preview, which a comparison with the expected image alone
  // would not tell apart from an image that never changed.
  EXPECT_NE(blank, typed);
  EXPECT_EQ(expected(record), typed);
  Choose(IDC_EDIT_COLOR, u"Red");
  record.color = RGB(255, 0, 0);
  const auto red = State(IDC_WATERMARK_PREVIEW).png;
  EXPECT_NE(typed, red);
  EXPECT_EQ(expected(record), red);
  Paste(IDC_EDIT_ANGLE, u"30");
  record.angle = 30;
  EXPECT_EQ(expected(record), State(IDC_WATERMARK_PREVIEW).png);
  Click(IDCANCEL);
}

// Colour entries: the swatch in the entry's colour, the name on the background of the state.
TEST_F(WatermarkEditor, ColourEntriesShowTheirSwatch) {
  OpenAdd();
  const HWND colours = Control(IDC_EDIT_COLOR);
  const auto items = State(IDC_EDIT_COLOR).items;
  const int red = static_cast<int>(std::find(items.begin(), items.end(), u"Red") - items.begin());
  const HDC dc = qvx::gdi::CreateRasterDc(120, 20, 96);
  for (const UINT state : {0u, static_cast<UINT>(ODS_SELECTED)}) {
    // Built by hand as the system would send it for an owner-drawn entry, with the colour carried
    // in the entry's item data.
    DRAWITEMSTRUCT item{ODT_COMBOBOX, IDC_EDIT_COLOR, static_cast<UINT>(red), ODA_DRAWENTIRE, state, colours, dc,
                        RECT{0, 0, 120, 20}, static_cast<ULONG_PTR>(SendMessageW(colours, CB_GETITEMDATA, red, 0))};
    SendMessageW(dialog_, WM_DRAWITEM, IDC_EDIT_COLOR, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc, 10, 10)) << "inside the swatch";
    EXPECT_EQ(GetSysColor(state != 0 ? COLOR_HIGHLIGHT : COLOR_WINDOW), GetPixel(dc, 1, 1)) << "the background";
    EXPECT_EQ(GetSysColor(state != 0 ? COLOR_HIGHLIGHT : COLOR_WINDOW), GetPixel(dc, 100, 1));
  }
  // A request for no entry draws nothing.
  const HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  RECT all{0, 0, 120, 20};
  // The rounds above left a red swatch at (10, 10). Painting everything green first makes any
  // drawing for the entry -1 visible there.
  FillRect(dc, &all, green);
  DeleteObject(green);
  DRAWITEMSTRUCT none{ODT_COMBOBOX, IDC_EDIT_COLOR, static_cast<UINT>(-1), ODA_DRAWENTIRE, 0, colours, dc, all, 0};
  SendMessageW(dialog_, WM_DRAWITEM, IDC_EDIT_COLOR, reinterpret_cast<LPARAM>(&none));
  EXPECT_EQ(RGB(0, 255, 0), GetPixel(dc, 10, 10));
  DeleteDC(dc);
  Click(IDCANCEL);
}

}  // namespace
