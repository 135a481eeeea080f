// A three-page property sheet and a three-page wizard from the tests' resource script, with
// their own page procedures, driven as a person would.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <prsht.h>
#include <winuser.h>

#include <string>
#include <vector>

#include "modal_run.h"
#include "test_dialogs_ids.h"
#include "user/window_testing.h"

namespace drive = qvx::user::testing;

namespace {

// Every notification a page got, as "page:CODE", in order; and what PSN_APPLY saw.
struct SheetLog {
  // Appended on the sheet's thread; the tests compare the whole list after Result has returned.
  std::vector<std::string> events;
  // The sheet stores the General page's text here at PSN_APPLY; the wizard stores a fixed word at
  // PSN_WIZFINISH.
  std::u16string appliedTitle;
  std::u16string appliedCopies;
};

// One per page, passed as the page's lParam and then kept in its window. The name decides how the
// shared page procedure answers, and log is common to all pages of a sheet.
struct PageContext {
  const char* name;
  SheetLog* log;
  // The starting value tells a page that was never created from one created with no context
  // active, which stores null.
  HANDLE activeAtInit = INVALID_HANDLE_VALUE;  // the activation context its WM_INITDIALOG ran in
};

// Doubles as the filter of both page procedures: a code that gives null is neither logged nor
// answered.
const char* CodeName(UINT code) {
  switch (code) {
    case PSN_SETACTIVE: return "SETACTIVE";
    case PSN_KILLACTIVE: return "KILLACTIVE";
    case PSN_APPLY: return "APPLY";
    case PSN_RESET: return "RESET";
    case PSN_HELP: return "HELP";
    case PSN_WIZBACK: return "WIZBACK";
    case PSN_WIZNEXT: return "WIZNEXT";
    case PSN_WIZFINISH: return "WIZFINISH";
    case PSN_QUERYCANCEL: return "QUERYCANCEL";
    default: return nullptr;
  }
}

// Holds up to 63 characters and the terminator; longer text is cut.
std::u16string ItemText(HWND page, int id) {
  char16_t text[64] = {};
  GetDlgItemTextW(page, id, text, 64);
  return text;
}

// The sheet's pages: any edit sends PSM_CHANGED; the Layout page will not be left while its
// number of copies is empty.
INT_PTR CALLBACK SheetPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // For a property page lParam points to the page's PROPSHEETPAGEW, not to the caller's value,
    // so the context is one step further in.
    const LPARAM parameter = reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam;
    SetWindowLongPtrW(page, GWLP_USERDATA, parameter);
    auto* context = reinterpret_cast<PageContext*>(parameter);
    // The reference gained by the query is given back at once. Just the handle's value is compared
    // later, and the fixture holds its own reference to the context.
    if (GetCurrentActCtx(&context->activeAtInit) && context->activeAtInit != nullptr) ReleaseActCtx(context->activeAtInit);
    return TRUE;
  }
  auto* context = reinterpret_cast<PageContext*>(GetWindowLongPtrW(page, GWLP_USERDATA));
  // Messages that reach the page before WM_INITDIALOG find no context stored yet.
  if (context == nullptr) return FALSE;
  if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
    // Sends PSM_CHANGED to the sheet, the page's parent, which then enables Apply.
    PropSheet_Changed(GetParent(page), page);
    return TRUE;
  }
  if (message != WM_NOTIFY) return FALSE;
  const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
  if (CodeName(code) == nullptr) return FALSE;
  context->log->events.push_back(std::string(context->name) + ":" + CodeName(code));
  LONG_PTR result = 0;
  // TRUE as the answer to PSN_KILLACTIVE refuses to leave the page, whether another tab or OK was
  // asked for.
  if (code == PSN_KILLACTIVE && std::string(context->name) == "Layout" && ItemText(page, IDC_COPIES).empty())
    result = TRUE;
  if (code == PSN_APPLY) {
    if (std::string(context->name) == "General") context->log->appliedTitle = ItemText(page, IDC_TITLE);
    if (std::string(context->name) == "Layout") context->log->appliedCopies = ItemText(page, IDC_COPIES);
    result = PSNRET_NOERROR;
  }
  // The return value of a dialog procedure just says that the message was handled; the sheet reads
  // the answer from DWLP_MSGRESULT. It is written for 0 as well, so an earlier refusal does not
  // linger.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, result);
  return TRUE;
}

class ThreePageSheet : public testing::Test {
 protected:
  // The members are initialised in the order they are declared. run_ starts Show on its thread at
  // once, so activation_ and contexts_ must come before it, and sheet_ after it waits for the
  // window that Show opens.
  ThreePageSheet()
      : contexts_{{"General", &log_}, {"Layout", &log_}, {"Notes", &log_}},
        run_([this] { return Show(); }),
        sheet_(drive::WaitForWindow(u"Printing Properties")) {}

  // Runs on the thread of run_ and returns when the sheet closes, so the local arrays outlive the
  // sheet.
  INT_PTR Show() {
    PROPSHEETPAGEW pages[3] = {};
    const int templates[3] = {IDD_GENERAL, IDD_LAYOUT, IDD_NOTES};
    HPROPSHEETPAGE handles[3] = {};
    for (int i = 0; i < 3; ++i) {
      pages[i].dwSize = sizeof(PROPSHEETPAGEW);
      // Notes alone takes its tab text from pszTitle. The other two pages are given the same title
      // below, but without the flag it is ignored and the template's caption is shown.
      pages[i].dwFlags = i == 2 ? PSP_USETITLE : 0;
      // The Layout page brings its activation context.
      if (i == 1) {
        pages[i].dwFlags |= PSP_USEFUSIONCONTEXT;
        pages[i].hActCtx = activation_;
      }
      pages[i].pszTemplate = MAKEINTRESOURCEW(templates[i]);
      pages[i].pszTitle = MAKEINTRESOURCEW(IDS_NOTES_TITLE);
      pages[i].pfnDlgProc = SheetPageProc;
      pages[i].lParam = reinterpret_cast<LPARAM>(&contexts_[i]);
      // The handles pass to the sheet, which destroys them when it closes; nothing is freed here.
      handles[i] = CreatePropertySheetPageW(&pages[i]);
    }
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    // Adds to the caption: "Printing" becomes the "Printing Properties" the constructor waits for.
    // PSH_PROPSHEETPAGE is absent, so the pages are read from phpage as handles.
    header.dwFlags = PSH_PROPTITLE;
    header.pszCaption = u"Printing";
    header.nPages = 3;
    header.phpage = handles;
    return PropertySheetW(&header);
  }

  HWND Button(const char16_t* name) { return drive::FindControlByName(sheet_, name); }
  bool ApplyEnabled() { return drive::ReadControl(Button(u"Apply")).enabled; }

  static HANDLE MakeActivationContext() {
    ACTCTXW description{};
    description.cbSize = sizeof description;
    description.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    description.lpSource = u"/proc/self/exe";
    // The manifest is looked up under resource number 2 of the test program itself.
    description.lpResourceName = MAKEINTRESOURCEW(2);
    return CreateActCtxW(&description);
  }
  ~ThreePageSheet() override { ReleaseActCtx(activation_); }

  SheetLog log_;
  HANDLE activation_ = MakeActivationContext();
  PageContext contexts_[3];
  ModalRun run_;
  HWND sheet_;
};

TEST_F(ThreePageSheet, ShowsThePageTitlesAsTabsAndEnablesApplyOnlyAfterPSM_CHANGED) {
  ASSERT_NE(sheet_, nullptr);
  const qvx::user::WindowState state = drive::ReadWindow(sheet_);
  EXPECT_EQ(state.tabs, (std::vector<std::u16string>{u"General", u"Layout", u"Notes"}));
  EXPECT_EQ(state.currentTab, 0);
  EXPECT_FALSE(ApplyEnabled());

  // Typing raises EN_CHANGE, SheetPageProc answers with PSM_CHANGED, and that enables Apply.
  ASSERT_TRUE(drive::Type(drive::FindControlByName(sheet_, u"Title:", "edit"), u"Quarterly"));
  EXPECT_TRUE(ApplyEnabled());
  ASSERT_TRUE(drive::Click(Button(u"Apply")));
  EXPECT_FALSE(ApplyEnabled());
  EXPECT_EQ(log_.appliedTitle, u"Quarterly");
  ASSERT_TRUE(drive::Click(Button(u"Cancel")));
  // Applied once, so the sheet reports changes though it was cancelled afterwards.
  EXPECT_EQ(run_.Result(), 1);
  // Layout and Notes were never opened, so they hear nothing. Apply asks the active page with
  // KILLACTIVE before APPLY, and Cancel asks with QUERYCANCEL before RESET.
  EXPECT_EQ(log_.events, (std::vector<std::string>{"General:SETACTIVE", "General:KILLACTIVE", "General:APPLY",
                                                   "General:QUERYCANCEL", "General:RESET"}));
}

TEST_F(ThreePageSheet, MakesAPageInsideTheActivationContextItBrings) {
  ASSERT_NE(sheet_, nullptr);
  ASSERT_NE(activation_, INVALID_HANDLE_VALUE);
  // A page is created when it is first opened, so this is what runs Layout's WM_INITDIALOG and
  // fills activeAtInit.
  ASSERT_TRUE(drive::Choose(sheet_, {1}));
  EXPECT_EQ(contexts_[0].activeAtInit, nullptr) << "the General page brings none";
  EXPECT_EQ(contexts_[1].activeAtInit, activation_);
  ASSERT_TRUE(drive::Click(Button(u"Cancel")));
}

TEST_F(ThreePageSheet, APageRefusingKillActiveKeepsTheSheetOnItAndOkAppliesEveryOpenedPage) {
  ASSERT_NE(sheet_, nullptr);
  ASSERT_TRUE(drive::Choose(sheet_, {1}));
  EXPECT_EQ(drive::ReadWindow(sheet_).currentTab, 1);
  ASSERT_TRUE(drive::Choose(sheet_, {2}));
  EXPECT_EQ(drive::ReadWindow(sheet_).currentTab, 1) << "the empty number of copies keeps Layout open";
  // OK also sends PSN_KILLACTIVE to the current page; Layout refuses again, so nothing is applied
  // and the sheet stays.
  ASSERT_TRUE(drive::Click(Button(u"OK")));
  EXPECT_FALSE(run_.Ended(50));

  ASSERT_TRUE(drive::Type(drive::FindControlByName(sheet_, u"Copies:", "edit"), u"x2"));
  ASSERT_TRUE(drive::Choose(sheet_, {2}));
  EXPECT_EQ(drive::ReadWindow(sheet_).currentTab, 2);
  ASSERT_TRUE(drive::PressKey(sheet_, VK_RETURN, false, false)) << "Enter in a multi-line edit is a new line";
  EXPECT_FALSE(run_.Ended(50));
  ASSERT_TRUE(drive::Click(Button(u"OK")));
  EXPECT_EQ(run_.Result(), 1);
  EXPECT_EQ(log_.appliedCopies, u"2") << "ES_NUMBER kept the letter out";
  // Layout gets KILLACTIVE three times: refused for the Notes tab, refused for OK, and accepted
  // once "2" is typed. The last OK asks just the active Notes page, then sends APPLY to the three
  // opened pages in page order.
  EXPECT_EQ(log_.events,
            (std::vector<std::string>{"General:SETACTIVE", "General:KILLACTIVE", "Layout:SETACTIVE", "Layout:KILLACTIVE",
                                      "Layout:KILLACTIVE", "Layout:KILLACTIVE", "Notes:SETACTIVE", "Notes:KILLACTIVE",
                                      "General:APPLY", "Layout:APPLY", "Notes:APPLY"}));
}

// The wizard's pages: the options page lets Next through only once "I agree" is ticked.
INT_PTR CALLBACK WizardPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(page, GWLP_USERDATA, reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    return TRUE;
  }
  auto* context = reinterpret_cast<PageContext*>(GetWindowLongPtrW(page, GWLP_USERDATA));
  if (context == nullptr || message != WM_NOTIFY) return FALSE;
  const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
  if (CodeName(code) == nullptr) return FALSE;
  const std::string name = context->name;
  context->log->events.push_back(name + ":" + CodeName(code));
  LONG_PTR result = 0;
  if (code == PSN_SETACTIVE) {
    // Set at each activation, so going back from Done brings Next back. The first page has no
    // Back, and on the last one Finish takes the place of Next.
    const DWORD buttons = name == "Name" ? PSWIZB_NEXT : name == "Options" ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK | PSWIZB_FINISH;
    PropSheet_SetWizButtons(GetParent(page), buttons);
  }
  // -1 keeps the wizard on the page. Without the tick the sheet gets no further than WIZNEXT, and
  // no KILLACTIVE follows.
  if (code == PSN_WIZNEXT && name == "Options" && IsDlgButtonChecked(page, IDC_AGREE) != BST_CHECKED) result = -1;
  if (code == PSN_WIZFINISH) context->log->appliedTitle = u"finished";
  SetWindowLongPtrW(page, DWLP_MSGRESULT, result);
  return TRUE;
}

TEST(Wizard, BackNextAndFinishFollowThePagesAnswers) {
  SheetLog log;
  // log and contexts are declared before run, so they outlive the thread that writes to them.
  PageContext contexts[3] = {{"Name", &log}, {"Options", &log}, {"Done", &log}};
  ModalRun run([&] {
    PROPSHEETPAGEW pages[3] = {};
    const int templates[3] = {IDD_WIZARD_NAME, IDD_WIZARD_OPTIONS, IDD_WIZARD_DONE};
    for (int i = 0; i < 3; ++i) {
      pages[i].dwSize = sizeof(PROPSHEETPAGEW);
      pages[i].pszTemplate = MAKEINTRESOURCEW(templates[i]);
      pages[i].pfnDlgProc = WizardPageProc;
      pages[i].lParam = reinterpret_cast<LPARAM>(&contexts[i]);
    }
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    // PSH_PROPSHEETPAGE makes the sheet read ppsp as an array of page structures, so no page
    // handles are created here, unlike in ThreePageSheet.
    header.dwFlags = PSH_WIZARD | PSH_PROPSHEETPAGE;
    header.pszCaption = u"Export profile";
    header.nPages = 3;
    header.ppsp = pages;
    return PropertySheetW(&header);
  });
  const HWND wizard = drive::WaitForWindow(u"Export profile");
  ASSERT_NE(wizard, nullptr);
  // Looks the button up afresh at each call, because its state changes from page to page.
  const auto state = [&](const char16_t* name) { return drive::ReadControl(drive::FindControlByName(wizard, name)); };
  EXPECT_FALSE(state(u"< Back").enabled);
  EXPECT_TRUE(state(u"Next >").enabled);
  EXPECT_FALSE(state(u"Finish").visible);

  ASSERT_TRUE(drive::Click(drive::FindControlByName(wizard, u"Next >")));
  EXPECT_TRUE(state(u"< Back").enabled);
  ASSERT_TRUE(drive::PressKey(wizard, VK_RETURN));  // Next is the default button
  EXPECT_NE(drive::FindControlByName(wizard, u"I agree"), nullptr) << "Next was refused on the options page";
  ASSERT_TRUE(drive::Click(drive::FindControlByName(wizard, u"I agree")));
  ASSERT_TRUE(drive::Click(drive::FindControlByName(wizard, u"Next >")));
  EXPECT_TRUE(state(u"Finish").visible);
  EXPECT_FALSE(state(u"Next >").visible);
  // The tick on the options page survives the trip to Done and back, so the next click on Next
  // passes at the first try.
  ASSERT_TRUE(drive::Click(drive::FindControlByName(wizard, u"< Back")));
  EXPECT_TRUE(state(u"Next >").visible);
  ASSERT_TRUE(drive::Click(drive::FindControlByName(wizard, u"Next >")));
  ASSERT_TRUE(drive::Click(drive::FindControlByName(wizard, u"Finish")));
  EXPECT_EQ(run.Result(), 1);
  EXPECT_EQ(log.appliedTitle, u"finished");
  // The first two Options:WIZNEXT are the refused Enter and the accepted click. Back sends WIZBACK
  // and then KILLACTIVE, while Finish sends WIZFINISH with no KILLACTIVE before it.
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"Name:SETACTIVE", "Name:WIZNEXT", "Name:KILLACTIVE", "Options:SETACTIVE",
                                      "Options:WIZNEXT", "Options:WIZNEXT", "Options:KILLACTIVE", "Done:SETACTIVE",
                                      "Done:WIZBACK", "Done:KILLACTIVE", "Options:SETACTIVE", "Options:WIZNEXT",
                                      "Options:KILLACTIVE", "Done:SETACTIVE", "Done:WIZFINISH"}));
}

}  // namespace
