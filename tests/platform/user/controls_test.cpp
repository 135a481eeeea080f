// Every kind of control in one dialog of the tests' resource script, with a dialog procedure
// that fills them and records what they tell it, driven as a person would.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <winuser.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "modal_run.h"
#include "test_dialogs_ids.h"
#include "user/window_testing.h"

namespace drive = qvx::user::testing;

namespace {

// Serve as the item data of the owner-drawn colour entries: the combo box keeps the number, and
// WM_DRAWITEM gets it back to paint with.
constexpr COLORREF kColours[] = {RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 220)};

// What the controls told the dialog procedure, as "id:NOTIFICATION" in order.
struct Heard {
  std::vector<std::string> events;
  int measured = 0;
  int drawn = 0;
  void Add(int id, const char* what) { events.push_back(std::to_string(id) + ":" + what); }
  bool Has(int id, const char* what) const {
    return std::find(events.begin(), events.end(), std::to_string(id) + ":" + what) != events.end();
  }
};

// Runs inside WM_INITDIALOG, when the controls exist. The tests count on the exact entries, ranges
// and positions set here, so a change to one of them needs the matching expectations changed as
// well.
void Fill(HWND dialog) {
  // The range reaches 9 while ControlsProc refuses steps past 7, which lets a test tell the
  // owner's refusal from the end of the range.
  SendDlgItemMessageW(dialog, IDC_SPIN, UDM_SETRANGE32, 1, 9);
  SendDlgItemMessageW(dialog, IDC_SPIN, UDM_SETPOS32, 0, 1);
  CheckRadioButton(dialog, IDC_PORTRAIT, IDC_LANDSCAPE, IDC_PORTRAIT);
  for (const char16_t* paper : {u"Letter", u"A4", u"Legal"})
    SendDlgItemMessageW(dialog, IDC_PAPER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(paper));
  for (const char16_t* font : {u"Serif", u"Sans"})
    SendDlgItemMessageW(dialog, IDC_FONT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(font));
  // The colour itself goes in the place of a string pointer: this combo box stores no strings, so
  // CB_ADDSTRING takes the value as item data.
  for (COLORREF colour : kColours) SendDlgItemMessageW(dialog, IDC_COLOUR, CB_ADDSTRING, 0, static_cast<LPARAM>(colour));
  for (const char16_t* tray : {u"Upper", u"lower", u"Manual"}) {
    // The list box sorts, so an entry lands where its text belongs and not at the end; the
    // returned index is needed to attach the data to the right one. The data is the first letter,
    // such as 'U' for Upper.
    const auto at = SendDlgItemMessageW(dialog, IDC_TRAYS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(tray));
    SendDlgItemMessageW(dialog, IDC_TRAYS, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(tray[0]));
  }
  SendDlgItemMessageW(dialog, IDC_DARKNESS, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
  // With a page of 5 and a start of 3, one Page Down lands on 8, inside the range of 0 to 10.
  SendDlgItemMessageW(dialog, IDC_DARKNESS, TBM_SETPAGESIZE, 0, 5);
  SendDlgItemMessageW(dialog, IDC_DARKNESS, TBM_SETPOS, TRUE, 3);
  const HWND jobs = GetDlgItem(dialog, IDC_JOBS);
  const char16_t* columns[] = {u"Document", u"Pages"};
  for (int c = 0; c < 2; ++c) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char16_t*>(columns[c]);
    column.cx = 80;
    SendMessageW(jobs, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  const char16_t* rows[][2] = {{u"Report", u"12"}, {u"Letter", u"1"}};
  for (int r = 0; r < 2; ++r) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = r;
    item.pszText = const_cast<char16_t*>(rows[r][0]);
    // Gives the rows 100 and 101 as their data; ControlsProc records a selection under this
    // number, not under the list's control id.
    item.lParam = 100 + r;
    SendMessageW(jobs, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // The same structure is used again for the second column. LVM_SETITEMTEXTW takes the row from
    // its WPARAM, so the row has to be inserted first.
    item.iSubItem = 1;
    item.pszText = const_cast<char16_t*>(rows[r][1]);
    SendMessageW(jobs, LVM_SETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
  }
  for (const char16_t* title : {u"Basic", u"Advanced", u"Locked"}) {
    // Position 3 is past the end at each of the three insertions, so every tab is appended and the
    // order here is the order shown.
    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = const_cast<char16_t*>(title);
    SendDlgItemMessageW(dialog, IDC_TABS, TCM_INSERTITEMW, 3, reinterpret_cast<LPARAM>(&tab));
  }
  SendDlgItemMessageW(dialog, IDC_PIN, EM_LIMITTEXT, 4, 0);
  SetDlgItemTextW(dialog, IDC_STATUS, u"Ready");
}

// Returns TRUE for messages it has handled and FALSE to leave them to the dialog manager. The
// Heard pointer is read anew for each message and is null until WM_INITDIALOG has stored it, hence
// the null checks below.
INT_PTR CALLBACK ControlsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* heard = reinterpret_cast<Heard*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      // Stored before Fill runs, so that notifications raised by the filling already find the
      // record.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      Fill(dialog);
      return TRUE;
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      measure->itemHeight = 18;
      // WM_MEASUREITEM comes while the combo box is made, before WM_INITDIALOG.
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // Only a combo box entry carries a colour as item data; the owner-drawn picture gets a fixed
      // dark colour.
      const COLORREF colour = draw->CtlType == ODT_COMBOBOX ? static_cast<COLORREF>(draw->itemData) : RGB(10, 20, 30);
      HBRUSH brush = CreateSolidBrush(colour);
      FillRect(draw->hDC, &draw->rcItem, brush);
      DeleteObject(brush);
      if (heard != nullptr) ++heard->drawn;
      return TRUE;
    }
    case WM_COMMAND: {
      if (heard == nullptr) return FALSE;
      const int id = LOWORD(wParam);
      // Notification codes are only unique within a class of control: a list box's selection
      // change has the same number as a combo box's and would be recorded as SELCHANGE too. The id
      // tells them apart.
      switch (HIWORD(wParam)) {
        case BN_CLICKED:
          // OK and Cancel end the dialog and become the result of DialogBoxParamW; they are not
          // recorded.
          if (id == IDOK || id == IDCANCEL) {
            EndDialog(dialog, id);
            return TRUE;
          }
          heard->Add(id, "CLICKED");
          // A plain check box changes only when its owner says so.
          if (id == IDC_STAPLE) CheckDlgButton(dialog, IDC_STAPLE, IsDlgButtonChecked(dialog, IDC_STAPLE) ? BST_UNCHECKED : BST_CHECKED);
          break;
        case EN_CHANGE: heard->Add(id, "CHANGE"); break;
        case EN_KILLFOCUS: heard->Add(id, "KILLFOCUS"); break;
        case CBN_SELCHANGE: heard->Add(id, "SELCHANGE"); break;
        case CBN_EDITCHANGE: heard->Add(id, "EDITCHANGE"); break;
        case CBN_EDITUPDATE: heard->Add(id, "EDITUPDATE"); break;
        default: break;
      }
      return TRUE;
    }
    case WM_NOTIFY: {
      if (heard == nullptr) return FALSE;
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // A dialog procedure's own return value says just that the message was handled; the answer
      // to the control goes into DWLP_MSGRESULT, where TRUE refuses the step. From 6 a step of 1
      // gives 7 and passes; from 7 it gives 8 and is refused.
      if (header->code == UDN_DELTAPOS) {
        const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
        heard->Add(static_cast<int>(header->idFrom), "DELTAPOS");
        // Seven copies at most.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, change->iPos + change->iDelta > 7 ? TRUE : FALSE);
        return TRUE;
      }
      if (header->code == TCN_SELCHANGING) {
        // The third tab cannot be chosen.
        heard->Add(static_cast<int>(header->idFrom), "SELCHANGING");
        // The answer does not depend on the tab asked for, so the first tab stays selected
        // whatever is chosen.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      if (header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // One click can change several states and items, so only a change that leaves the item
        // selected is recorded, under the item's own data: the second row is "101:SELECTED".
        if ((change->uNewState & LVIS_SELECTED) != 0) heard->Add(static_cast<int>(change->lParam), "SELECTED");
      }
      return FALSE;
    }
    case WM_HSCROLL:
      // Trackbars report through WM_HSCROLL, which carries the control's handle and not its id, so
      // the id is looked up from the handle.
      if (heard != nullptr && LOWORD(wParam) == TB_PAGEDOWN) heard->Add(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), "PAGEDOWN");
      return TRUE;
    default:
      return FALSE;
  }
}

class EveryControl : public testing::Test {
 protected:
  // The order of the members matters: heard_ has to exist before run_ starts a dialog that is
  // given its address, and dialog_ can be looked up only after that. Destruction runs backwards,
  // so run_ goes while heard_ is still there.
  EveryControl()
      : run_([this] { return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, ControlsProc,
                                             reinterpret_cast<LPARAM>(&heard_)); }),
        dialog_(drive::WaitForWindow(u"Every control")) {}

  HWND Named(const char16_t* name, const char* kind = "") { return drive::FindControlByName(dialog_, name, kind); }
  qvx::user::ControlState Read(int id) { return drive::ReadControl(GetDlgItem(dialog_, id)); }

  Heard heard_;
  ModalRun run_;
  // Null if the dialog did not appear, which each test checks before anything else.
  HWND dialog_;
};

TEST_F(EveryControl, EachIsShownAsItsKindWithItsAccessibleName) {
  ASSERT_NE(dialog_, nullptr);
  // The edit box and its up-down control share the name "Copies:", and the picture has none. OK
  // has the kind "defbutton", apart from an ordinary button, because it is the dialog's default.
  const struct {
    int id;
    const char* kind;
    const char16_t* name;
  } expected[] = {
      {IDC_NUMBER, "edit", u"Copies:"},       {IDC_SPIN, "updown", u"Copies:"},     {IDC_PORTRAIT, "radio", u"Portrait"},
      {IDC_COLLATE, "checkbox", u"Collate"},  {IDC_PAPER, "combobox", u"Paper:"},    {IDC_FONT, "combobox", u"Font:"},
      {IDC_COLOUR, "combobox", u"Colour:"},   {IDC_TRAYS, "listbox", u"Trays:"},     {IDC_DARKNESS, "trackbar", u"Darkness:"},
      {IDC_JOBS, "listview", u"Jobs:"},       {IDC_MEMO, "edit", u"Memo:"},          {IDC_PIN, "edit", u"PIN:"},
      {IDC_STATUS, "edit", u"Status:"},       {IDC_PREVIEW, "picture", u""},         {IDOK, "defbutton", u"OK"},
  };
  for (const auto& control : expected) {
    const qvx::user::ControlState state = Read(control.id);
    EXPECT_EQ(state.kind, control.kind) << control.id;
    EXPECT_EQ(state.accessibleName, control.name) << control.id;
  }
  EXPECT_TRUE(Read(IDC_PIN).password);
  EXPECT_TRUE(Read(IDC_MEMO).multiline);
  EXPECT_TRUE(Read(IDC_STATUS).readOnly);
  EXPECT_EQ(Read(IDC_PAPER).items, (std::vector<std::u16string>{u"A4", u"Legal", u"Letter"})) << "CBS_SORT";
  EXPECT_EQ(Read(IDC_JOBS).items, (std::vector<std::u16string>{u"Report\t12", u"Letter\t1"}));
  EXPECT_EQ(Read(IDC_JOBS).headers, (std::vector<std::u16string>{u"Document", u"Pages"}));
  EXPECT_EQ(Read(IDC_JOBS).columnWidths, (std::vector<int>{80, 80}));
  EXPECT_EQ(Read(IDC_TABS).items, (std::vector<std::u16string>{u"Basic", u"Advanced", u"Locked"}));
  const qvx::user::ControlState darkness = Read(IDC_DARKNESS);
  EXPECT_EQ(darkness.rangeMax, 10);
  EXPECT_EQ(darkness.position, 3);
  // The owner-drawn picture and the owner-drawn entries come as the images their owner painted.
  EXPECT_FALSE(Read(IDC_PREVIEW).png.empty());
  EXPECT_EQ(Read(IDC_COLOUR).itemPngs.size(), 3u);
  EXPECT_FALSE(Read(IDC_COLOUR).png.empty()) << "the face, with its current entry";
  EXPECT_GT(heard_.drawn, 0);
  // The process id keeps test processes that run at the same time from writing over each other's
  // file.
  const auto path = std::filesystem::temp_directory_path() / ("every-control-" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(drive::SaveWindowPng(dialog_, path));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  std::filesystem::remove(path);
}

TEST_F(EveryControl, EditBoxesKeepTheirRulesAndTellTheirOwner) {
  ASSERT_NE(dialog_, nullptr);
  const int beeps = drive::BeepCount();
  // The 4 replaces the selected "1" and the x is refused with one beep, which the count below
  // confirms.
  ASSERT_TRUE(drive::Type(GetDlgItem(dialog_, IDC_NUMBER), u"4x"));
  EXPECT_EQ(Read(IDC_NUMBER).text, u"4") << "ES_NUMBER refuses the letter; the dialog had selected the whole text";
  EXPECT_EQ(drive::BeepCount(), beeps + 1);
  ASSERT_TRUE(drive::Type(GetDlgItem(dialog_, IDC_PIN), u"123456"));
  EXPECT_EQ(Read(IDC_PIN).text, u"1234") << "EM_LIMITTEXT";
  ASSERT_TRUE(drive::Type(GetDlgItem(dialog_, IDC_STATUS), u"!"));
  EXPECT_EQ(Read(IDC_STATUS).text, u"Ready") << "read-only";
  ASSERT_TRUE(drive::Type(GetDlgItem(dialog_, IDC_MEMO), u"one"));
  ASSERT_TRUE(drive::PressKey(dialog_, VK_RETURN));
  ASSERT_TRUE(drive::Type(GetDlgItem(dialog_, IDC_MEMO), u"two"));
  EXPECT_EQ(Read(IDC_MEMO).text, u"one\r\ntwo") << "Enter in a multi-line edit with ES_WANTRETURN";
  // Had Enter gone to the default button, ControlsProc would have ended the dialog with IDOK.
  EXPECT_FALSE(run_.Ended(0));
  EXPECT_TRUE(heard_.Has(IDC_NUMBER, "CHANGE"));
  EXPECT_TRUE(heard_.Has(IDC_NUMBER, "KILLFOCUS"));
  // EM_SETSEL then typing replaces the selection.
  SendMessageW(GetDlgItem(dialog_, IDC_MEMO), EM_SETSEL, 0, 3);
  ASSERT_TRUE(drive::Type(GetDlgItem(dialog_, IDC_MEMO), u"1"));
  EXPECT_EQ(Read(IDC_MEMO).text, u"1\r\ntwo");
}

TEST_F(EveryControl, UpDownStepsItsBuddyWithinWhatItsOwnerAllows) {
  ASSERT_NE(dialog_, nullptr);
  EXPECT_EQ(Read(IDC_NUMBER).text, u"1") << "UDS_SETBUDDYINT shows the position in the buddy";
  ASSERT_TRUE(drive::Choose(GetDlgItem(dialog_, IDC_SPIN), {5}));
  EXPECT_EQ(Read(IDC_NUMBER).text, u"5");
  ASSERT_TRUE(drive::Focus(GetDlgItem(dialog_, IDC_NUMBER)));
  ASSERT_TRUE(drive::PressKey(dialog_, VK_UP));  // UDS_ARROWKEYS: the buddy's arrows step it
  EXPECT_EQ(Read(IDC_NUMBER).text, u"6");
  // Choosing 9 from 6 goes by steps: 7 is allowed, the step to 8 is refused, and the control stays
  // at 7 although its range reaches 9.
  ASSERT_TRUE(drive::Choose(GetDlgItem(dialog_, IDC_SPIN), {9}));
  EXPECT_EQ(Read(IDC_NUMBER).text, u"7") << "UDN_DELTAPOS refused the steps past seven";
  EXPECT_EQ(SendDlgItemMessageW(dialog_, IDC_SPIN, UDM_GETPOS32, 0, 0), 7);
}

TEST_F(EveryControl, RadioButtonsInAGroupAndCheckBoxesAutomaticAndPlain) {
  ASSERT_NE(dialog_, nullptr);
  ASSERT_TRUE(drive::Focus(GetDlgItem(dialog_, IDC_PORTRAIT)));
  ASSERT_TRUE(drive::PressKey(dialog_, VK_DOWN));
  EXPECT_EQ(Read(IDC_LANDSCAPE).checked, BST_CHECKED) << "an arrow moves within the group and checks";
  EXPECT_EQ(Read(IDC_PORTRAIT).checked, BST_UNCHECKED);
  // Portrait and Landscape are the whole group, so the second Down comes back to where the first
  // began.
  ASSERT_TRUE(drive::PressKey(dialog_, VK_DOWN));
  EXPECT_EQ(Read(IDC_PORTRAIT).checked, BST_CHECKED) << "the group wraps around";
  ASSERT_TRUE(drive::Click(Named(u"Collate")));
  EXPECT_EQ(Read(IDC_COLLATE).checked, BST_CHECKED);
  ASSERT_TRUE(drive::PressKey(dialog_, VK_SPACE));
  EXPECT_EQ(Read(IDC_COLLATE).checked, BST_UNCHECKED) << "Space presses the focused check box";
  // This box does not toggle by itself: its click reaches ControlsProc, which sets the new state,
  // so the check mark proves the whole round trip.
  ASSERT_TRUE(drive::PressKey(dialog_, 'S', false, true));
  EXPECT_EQ(Read(IDC_STAPLE).checked, BST_CHECKED) << "the plain check box follows its owner";
  EXPECT_TRUE(heard_.Has(IDC_STAPLE, "CLICKED"));
  // The box was just unchecked by Space, so a click that got through would show as checked.
  EnableWindow(GetDlgItem(dialog_, IDC_COLLATE), FALSE);
  ASSERT_TRUE(drive::Click(Named(u"Collate")));
  EXPECT_EQ(Read(IDC_COLLATE).checked, BST_UNCHECKED) << "a disabled control takes no click";
}

TEST_F(EveryControl, ListsAndCombosChooseSearchAndKeepItemData) {
  ASSERT_NE(dialog_, nullptr);
  const HWND trays = GetDlgItem(dialog_, IDC_TRAYS);
  EXPECT_EQ(Read(IDC_TRAYS).items, (std::vector<std::u16string>{u"lower", u"Manual", u"Upper"})) << "sorted without case";
  // A start of -1 searches the whole list from its first entry. MANUAL matches at index 1 whatever
  // its case, but "Man" does not, as the text must match in full.
  EXPECT_EQ(SendMessageW(trays, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"MANUAL")), 1);
  EXPECT_EQ(SendMessageW(trays, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"Man")), LB_ERR);
  EXPECT_EQ(SendMessageW(trays, LB_GETITEMDATA, 2, 0), u'U') << "item data moves with its entry";
  ASSERT_TRUE(drive::Choose(trays, {0, 2}));
  int selected[3] = {};
  ASSERT_EQ(SendMessageW(trays, LB_GETSELITEMS, 3, reinterpret_cast<LPARAM>(selected)), 2);
  EXPECT_EQ(selected[0], 0);
  EXPECT_EQ(selected[1], 2);
  // The entry under a point, and whether the point lies in the list at all.
  const LRESULT height = SendMessageW(trays, LB_GETITEMHEIGHT, 0, 0);
  // The low word is the entry and the high word is 1 for a point outside. One pixel past the
  // height of an entry falls in the second, index 1; a y of -2 lies above the list.
  EXPECT_EQ(SendMessageW(trays, LB_ITEMFROMPOINT, 0, MAKELPARAM(4, height + 1)), MAKELONG(1, 0));
  EXPECT_EQ(HIWORD(SendMessageW(trays, LB_ITEMFROMPOINT, 0, MAKELPARAM(4, -2))), 1);
  EXPECT_EQ(SendMessageW(trays, LB_GETHORIZONTALEXTENT, 0, 0), 0);
  SendMessageW(trays, LB_SETHORIZONTALEXTENT, 300, 0);
  EXPECT_EQ(SendMessageW(trays, LB_GETHORIZONTALEXTENT, 0, 0), 300);

  ASSERT_TRUE(drive::Choose(GetDlgItem(dialog_, IDC_PAPER), {1}));
  char16_t text[32] = {};
  GetDlgItemTextW(dialog_, IDC_PAPER, text, 32);
  EXPECT_EQ(std::u16string(text), u"Legal");
  EXPECT_TRUE(heard_.Has(IDC_PAPER, "SELCHANGE"));
  ASSERT_TRUE(drive::Type(GetDlgItem(dialog_, IDC_FONT), u"Mono"));
  GetDlgItemTextW(dialog_, IDC_FONT, text, 32);
  EXPECT_EQ(std::u16string(text), u"Mono") << "an editable combo box takes typing";
  EXPECT_TRUE(heard_.Has(IDC_FONT, "EDITCHANGE"));
  ASSERT_TRUE(drive::Choose(GetDlgItem(dialog_, IDC_COLOUR), {2}));
  EXPECT_EQ(SendDlgItemMessageW(dialog_, IDC_COLOUR, CB_GETITEMDATA,
                                static_cast<WPARAM>(SendDlgItemMessageW(dialog_, IDC_COLOUR, CB_GETCURSEL, 0, 0)), 0),
            static_cast<LRESULT>(kColours[2]));
}

// The typed part of an editable combo box: its selection, caret keys and limit, as an edit box.
TEST_F(EveryControl, EditableComboFieldEditsItsSelection) {
  using Range = std::pair<DWORD, DWORD>;
  ASSERT_NE(dialog_, nullptr);
  const HWND font = GetDlgItem(dialog_, IDC_FONT);
  const auto text = [&] { return Read(IDC_FONT).text; };
  const auto selection = [&] {
    // Values the test never expects, so an answer that leaves the variables alone is noticed. The
    // same range also comes packed in the result.
    DWORD from = 99, to = 99;
    const LRESULT both = SendMessageW(font, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(both, MAKELRESULT(from, to));
    return Range{from, to};
  };
  ASSERT_TRUE(drive::Choose(font, {0}));
  EXPECT_EQ(text(), u"Serif");
  EXPECT_EQ(selection(), (Range{0, 5})) << "a chosen entry's text stands selected";
  heard_.events.clear();
  ASSERT_TRUE(drive::Type(font, u"Mono"));
  EXPECT_EQ(text(), u"Mono") << "typing replaces the selection";
  EXPECT_EQ(SendMessageW(font, CB_GETCURSEL, 0, 0), CB_ERR) << "typed text chooses no entry";
  EXPECT_EQ(selection(), (Range{4, 4}));
  std::vector<std::string> edits;
  // Keeps the combo box's EDITUPDATE and EDITCHANGE events and cuts off the id. Four typed letters
  // give two each, eight in all.
  for (const std::string& event : heard_.events)
    if (event.rfind(std::to_string(IDC_FONT) + ":EDIT", 0) == 0) edits.push_back(event.substr(event.find(':') + 1));
  ASSERT_EQ(edits.size(), 8u) << "two for each character";
  EXPECT_EQ(edits[0], "EDITUPDATE") << "before the field shows the text";
  EXPECT_EQ(edits[1], "EDITCHANGE");

  // Caret keys, with shift a selection, backspace and delete.
  ASSERT_TRUE(drive::PressKey(dialog_, VK_HOME));
  ASSERT_TRUE(drive::PressKey(dialog_, VK_RIGHT, true));
  ASSERT_TRUE(drive::PressKey(dialog_, VK_RIGHT, true));
  EXPECT_EQ(selection(), (Range{0, 2}));
  // The two selected characters are "Mo", so X gives "Xno" with the caret after the X. Backspace
  // then leaves "no" with the caret at the start, and Delete takes the n.
  ASSERT_TRUE(drive::Type(font, u"X"));
  EXPECT_EQ(text(), u"Xno");
  ASSERT_TRUE(drive::PressKey(dialog_, VK_BACK));
  EXPECT_EQ(text(), u"no");
  ASSERT_TRUE(drive::PressKey(dialog_, VK_DELETE));
  EXPECT_EQ(text(), u"o");
  ASSERT_TRUE(drive::PressKey(dialog_, VK_BACK));
  ASSERT_TRUE(drive::PressKey(dialog_, VK_DELETE));
  EXPECT_EQ(text(), u"") << "the field can be emptied";
  heard_.events.clear();
  ASSERT_TRUE(drive::PressKey(dialog_, VK_BACK));
  EXPECT_TRUE(heard_.events.empty()) << "a key that changes nothing notifies nothing";

  // CB_SETEDITSEL: -1 as the end reaches the end of the text; -1 as the start removes the selection.
  SetWindowTextW(font, u"Gothic");
  EXPECT_TRUE(heard_.events.empty()) << "text the program sets is not the person's edit";
  EXPECT_EQ(SendMessageW(font, CB_SETEDITSEL, 0, MAKELPARAM(2, -1)), TRUE);
  EXPECT_EQ(selection(), (Range{2, 6}));
  EXPECT_EQ(SendMessageW(font, CB_SETEDITSEL, 0, MAKELPARAM(-1, 0)), TRUE);
  EXPECT_EQ(selection(), (Range{6, 6}));
  // Selects "oth" in "Gothic", which is already as long as the limit of 6 set next. Typing xyz
  // drops three characters and adds three, so it fits; the ! that follows has no selection to
  // replace and is refused with one beep.
  EXPECT_EQ(SendMessageW(font, CB_SETEDITSEL, 0, MAKELPARAM(1, 4)), TRUE);
  SendMessageW(font, CB_LIMITTEXT, 6, 0);
  const int beeps = drive::BeepCount();
  ASSERT_TRUE(drive::Type(font, u"xyz"));
  EXPECT_EQ(text(), u"Gxyzic") << "within the limit the selection gives room";
  ASSERT_TRUE(drive::Type(font, u"!"));
  EXPECT_EQ(text(), u"Gxyzic") << "the limit refuses more";
  EXPECT_EQ(drive::BeepCount(), beeps + 1);

  const HWND paper = GetDlgItem(dialog_, IDC_PAPER);
  EXPECT_EQ(SendMessageW(paper, CB_SETEDITSEL, 0, MAKELPARAM(0, -1)), CB_ERR) << "a drop-down list has no field";
  EXPECT_EQ(SendMessageW(paper, CB_GETEDITSEL, 0, 0), CB_ERR);
}

TEST_F(EveryControl, TrackbarListViewAndTabsFollowTheirOwnersRules) {
  ASSERT_NE(dialog_, nullptr);
  ASSERT_TRUE(drive::Focus(GetDlgItem(dialog_, IDC_DARKNESS)));
  ASSERT_TRUE(drive::PressKey(dialog_, VK_NEXT));
  EXPECT_EQ(Read(IDC_DARKNESS).position, 8) << "Page Down moves by the page size";
  EXPECT_TRUE(heard_.Has(IDC_DARKNESS, "PAGEDOWN"));
  // Each press moves one, from 8 to 9 to 10; the third is held at the maximum.
  ASSERT_TRUE(drive::PressKey(dialog_, VK_RIGHT));
  ASSERT_TRUE(drive::PressKey(dialog_, VK_RIGHT));
  ASSERT_TRUE(drive::PressKey(dialog_, VK_RIGHT));
  EXPECT_EQ(Read(IDC_DARKNESS).position, 10) << "lines stop at the range's end";

  ASSERT_TRUE(drive::Choose(GetDlgItem(dialog_, IDC_JOBS), {1}));
  EXPECT_EQ(Read(IDC_JOBS).selected, std::vector<int>{1});
  EXPECT_TRUE(heard_.Has(101, "SELECTED"));
  EXPECT_EQ(SendDlgItemMessageW(dialog_, IDC_JOBS, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);

  ASSERT_TRUE(drive::Choose(GetDlgItem(dialog_, IDC_TABS), {2}));
  EXPECT_EQ(Read(IDC_TABS).selected, std::vector<int>{0}) << "TCN_SELCHANGING refused";
  EXPECT_TRUE(heard_.Has(IDC_TABS, "SELCHANGING"));
}

// Basic, Advanced and Locked need 183 pixels in one row.
TEST_F(EveryControl, TabsWrapOntoRowsOnlyWhenMultiline) {
  ASSERT_NE(dialog_, nullptr);
  const HWND tabs = GetDlgItem(dialog_, IDC_TABS);
  const LONG_PTR style = GetWindowLongPtrW(tabs, GWL_STYLE);
  RECT placed{};
  GetWindowRect(tabs, &placed);
  // MoveWindow places a child in its parent's client coordinates, while GetWindowRect answers in
  // screen coordinates. The rectangle is converted as two points, its corners.
  MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&placed), 2);
  // 140 pixels is less than the 183 the tabs need, so a second row appears as soon as the style
  // allows it.
  MoveWindow(tabs, placed.left, placed.top, 140, 120, FALSE);
  struct Case {
    const char* what;
    LONG_PTR style;
    LRESULT rows;
  };
  for (const Case& c : {Case{"single line", style & ~LONG_PTR{TCS_MULTILINE}, 1},
                        Case{"multiline", style | TCS_MULTILINE, 2}}) {
    SetWindowLongPtrW(tabs, GWL_STYLE, c.style);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0), c.rows) << c.what;
    // Starts as the whole control and is cut down to the area for the pages. With rows 22 pixels
    // high its top comes to 24 for one row and 46 for two.
    RECT area{0, 0, 140, 120};
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(area.top, c.rows * 22 + 2) << c.what << ": the display area starts under the last row";
  }
  // The dialog refuses every change, so a click that reaches a tab shows as one more request.
  const auto requests = [&] { return std::count(heard_.events.begin(), heard_.events.end(), std::to_string(IDC_TABS) + ":SELCHANGING"); };
  const auto before = requests();
  // The style is multiline here, from the last case. A y of 30 is below the first row, and at x
  // 100 the second has no tab, whereas x 30 hits Locked.
  SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 30));
  EXPECT_EQ(requests(), before) << "the second row holds Locked alone";
  SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
  EXPECT_EQ(requests(), before + 1) << "Locked begins the second row";
  SetWindowLongPtrW(tabs, GWL_STYLE, style);
  MoveWindow(tabs, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top, FALSE);
}

TEST_F(EveryControl, TrackbarTicksFollowStyleFrequencyAndSetTicks) {
  ASSERT_NE(dialog_, nullptr);
  const HWND darkness = GetDlgItem(dialog_, IDC_DARKNESS);
  const LONG_PTR style = GetWindowLongPtrW(darkness, GWL_STYLE);
  struct Case {
    const char* what;
    LONG_PTR style;
    WPARAM frequency;
    std::vector<int> ticks;
    LRESULT counted;
  };
  // This tick is set by hand and stays through all the cases. In the first it falls on an
  // automatic one, so 11 places are shown but 12 ticks counted; with every fifth value it stands
  // alone at 4.
  SendMessageW(darkness, TBM_SETTIC, 0, 4);
  for (const Case& c : {Case{"every value", style, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 12},
                        Case{"every fifth", style, 5, {0, 4, 5, 10}, 4},
                        Case{"set ones and the ends only", style & ~LONG_PTR{TBS_AUTOTICKS}, 5, {0, 4, 10}, 3},
                        Case{"none", style | TBS_NOTICKS, 1, {}, 0}}) {
    SetWindowLongPtrW(darkness, GWL_STYLE, c.style);
    SendMessageW(darkness, TBM_SETTICFREQ, c.frequency, 0);
    EXPECT_EQ(Read(IDC_DARKNESS).ticks, c.ticks) << c.what;
    EXPECT_EQ(SendMessageW(darkness, TBM_GETNUMTICS, 0, 0), c.counted) << c.what;
  }
  SetWindowLongPtrW(darkness, GWL_STYLE, style);
  // A range at the top of the 32-bit values: the ticks stop at its end.
  SendMessageW(darkness, TBM_CLEARTICS, FALSE, 0);
  SendMessageW(darkness, TBM_SETRANGEMIN, FALSE, INT_MAX - 10);
  SendMessageW(darkness, TBM_SETRANGEMAX, TRUE, INT_MAX);
  // From INT_MAX - 10 in steps of 4 the ticks reach INT_MAX - 2. One more step would pass the
  // largest int, so the last tick is the end of the range itself.
  SendMessageW(darkness, TBM_SETTICFREQ, 4, 0);
  EXPECT_EQ(Read(IDC_DARKNESS).ticks, (std::vector<int>{INT_MAX - 10, INT_MAX - 6, INT_MAX - 2, INT_MAX}));
  EXPECT_EQ(SendMessageW(darkness, TBM_GETNUMTICS, 0, 0), 4);
  // Back to 0..10, the end first so that no range in between holds a tick at every fourth value.
  SendMessageW(darkness, TBM_SETRANGEMAX, FALSE, 10);
  SendMessageW(darkness, TBM_SETRANGEMIN, TRUE, 0);
}

// A frame whose painting the program takes over (a preview) is shown as the picture it paints.
LRESULT CALLBACK PaintRed(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the painting is taken over; the rest keeps the default window behaviour.
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  PAINTSTRUCT paint;
  // BeginPaint marks the window as painted. Without it and EndPaint, WM_PAINT would keep coming.
  const HDC dc = BeginPaint(window, &paint);
  const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &paint.rcPaint, red);
  DeleteObject(red);
  EndPaint(window, &paint);
  return 0;
}

TEST(PaintedFrame, IsAPictureOnceItsProcedureIsReplaced) {
  const HWND frame = CreateWindowExW(0, u"Static", u"Preview", WS_POPUP | SS_WHITEFRAME, 0, 0, 40, 30, nullptr, nullptr,
                                     nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(drive::ReadControl(frame).kind, "static");
  EXPECT_TRUE(drive::ReadControl(frame).png.empty());
  SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PaintRed));
  // Makes the window due for painting again, so that the new procedure has something to draw.
  InvalidateRect(frame, nullptr, TRUE);
  const qvx::user::ControlState state = drive::ReadControl(frame);
  EXPECT_EQ(state.kind, "picture");
  EXPECT_EQ(state.accessibleName, u"Preview");
  EXPECT_FALSE(state.png.empty());
  // No dialog owns this window, so the test has to destroy it itself.
  DestroyWindow(frame);
}

}  // namespace
