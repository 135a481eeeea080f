// Property sheets and wizards: pages made from their templates when first shown, tabs or
// Back/Next/Finish, OK/Cancel/Apply/Help, the PSN_* notifications with their results, and the
// PSM_* messages pages send.
#include <commctrl.h>
#include <prsht.h>
#include <winerror.h>
#include <winuser.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "user/controls.h"
#include "user/dialog_box.h"
#include "user/message_queue.h"
#include "user/window.h"

namespace qvx::user {

namespace {

// Control ids inside the sheet, beside the standard IDOK, IDCANCEL and IDHELP. SheetProc also uses
// kTabId to recognise the tab control's notifications.
constexpr int kTabId = 0x3020;
constexpr int kApplyId = 0x3021;
constexpr int kBackId = 0x3023;
constexpr int kNextId = 0x3024;
constexpr int kFinishId = 0x3025;
constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kTabHeight = 26;

// Shared by the handle registry and by any sheet using the page, so destroying the handle does not
// pull the page from under a sheet.
struct Page {
  // The caller's description, copied whole (dwSize bytes, with any data it appends).
  std::vector<unsigned char> bytes;
  // Points into `bytes`, which must not be resized after MakePage: callbacks and the page's dialog
  // procedure are given this address.
  PROPSHEETPAGEW* description() { return reinterpret_cast<PROPSHEETPAGEW*>(bytes.data()); }
  std::u16string title;
  std::optional<DialogTemplate> dialog;
  // Null until the page is first shown. Notify and ApplyAll skip pages without a window.
  HWND window = nullptr;
  bool changed = false;
  bool released = false;
};

// Maps handle values to pages; the lock guards both the map and the counter.
struct PageRegistry {
  std::mutex lock;
  std::map<uintptr_t, std::shared_ptr<Page>> pages;
  // Odd values: never one of the handle space's, which are multiples of four.
  uintptr_t next = 0x7F000001;
};

PageRegistry& Pages() {
  static PageRegistry registry;
  return registry;
}

// The handle is only a key and is never dereferenced, so a stale or foreign value gives null. The
// returned pointer keeps the page alive after the lock is released.
std::shared_ptr<Page> FindPage(HPROPSHEETPAGE handle) {
  PageRegistry& registry = Pages();
  std::lock_guard guard(registry.lock);
  const auto found = registry.pages.find(reinterpret_cast<uintptr_t>(handle));
  return found == registry.pages.end() ? nullptr : found->second;
}

// Takes either a string or a resource id packed into the pointer. With a buffer size of 0,
// LoadStringW returns a pointer to the resource itself, which need not end in a null, so the
// length has to be used.
std::u16string ResourceText(HINSTANCE instance, LPCWSTR text) {
  if (text == nullptr) return {};
  if (!IS_INTRESOURCE(text)) return text;
  const char16_t* loaded = nullptr;
  const int length = LoadStringW(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)),
                                 reinterpret_cast<LPWSTR>(&loaded), 0);
  return length > 0 && loaded != nullptr ? std::u16string(loaded, static_cast<size_t>(length)) : std::u16string();
}

// Copies the description and parses its template. Both failures return before the reference count
// or the callback is touched, so a page that was not made owes no release.
std::shared_ptr<Page> MakePage(const PROPSHEETPAGEW& description) {
  const size_t least = offsetof(PROPSHEETPAGEW, pfnCallback) + sizeof(LPFNPSPCALLBACKW);
  // Older callers pass a shorter structure; it must at least reach through pfnCallback. Sizes
  // above 65536 bytes are refused.
  if (description.dwSize < least || description.dwSize > 0x10000) return nullptr;
  auto page = std::make_shared<Page>();
  // The copy is at least a full structure and zero-filled, so fields beyond a short caller's
  // dwSize read as 0 or null.
  page->bytes.assign(std::max<size_t>(description.dwSize, sizeof(PROPSHEETPAGEW)), 0);
  std::memcpy(page->bytes.data(), &description, description.dwSize);
  PROPSHEETPAGEW* copy = page->description();
  page->dialog = (copy->dwFlags & PSP_DLGINDIRECT) != 0 ? TemplateFromMemory(copy->pResource)
                                                        : TemplateFromResource(copy->hInstance, copy->pszTemplate);
  if (!page->dialog) return nullptr;
  // Without PSP_USETITLE the tab shows the caption of the dialog template.
  page->title = (copy->dwFlags & PSP_USETITLE) != 0 ? ResourceText(copy->hInstance, copy->pszTitle) : page->dialog->caption;
  // The count and PSPCB_ADDREF are each undone exactly once, in reverse order, by Release.
  if ((copy->dwFlags & PSP_USEREFPARENT) != 0 && copy->pcRefParent != nullptr) ++*copy->pcRefParent;
  if ((copy->dwFlags & PSP_USECALLBACK) != 0 && copy->pfnCallback != nullptr) copy->pfnCallback(nullptr, PSPCB_ADDREF, copy);
  return page;
}

void Release(Page& page) {
  // Both DestroyPropertySheetPage and the end of a sheet come here; the flag keeps the caller's
  // count and callback from being released twice.
  if (page.released) return;
  page.released = true;
  PROPSHEETPAGEW* copy = page.description();
  if ((copy->dwFlags & PSP_USECALLBACK) != 0 && copy->pfnCallback != nullptr) copy->pfnCallback(nullptr, PSPCB_RELEASE, copy);
  if ((copy->dwFlags & PSP_USEREFPARENT) != 0 && copy->pcRefParent != nullptr) --*copy->pcRefParent;
}

// State of one open sheet, reached from its window through DWLP_USER. PropertySheetW owns it while
// a modal sheet runs; a modeless one is deleted with its window.
struct Sheet {
  HWND window = nullptr;
  bool wizard = false;
  DWORD flags = 0;
  std::vector<std::shared_ptr<Page>> pages;
  // Index of the shown page, -1 before the first activation. Activate sets it before the page
  // agrees and puts it back if the page declines.
  int current = -1;
  RECT area{};  // where pages go, in the sheet's client coordinates
  bool applied = false;
  bool finished = false;
  // Restart flags asked for by pages; they take the place of the plain 1 in the result.
  INT_PTR restart = 0;
  DWORD wizardButtons = 0;
  // False means the buttons follow from the page's position; true means the page chose them with a
  // message. Activate resets it for each page.
  bool wizardButtonsSet = false;
  bool modeless = false;
  bool titledByPages = false;  // a wizard without a caption of its own shows its page's
};

// The sheet is done with its pages: their callbacks hear so, and page handles are used up.
void ReleasePages(Sheet& sheet) {
  // Release runs the callers' callbacks, so it comes before the registry lock is taken.
  for (const auto& page : sheet.pages) Release(*page);
  PageRegistry& registry = Pages();
  std::lock_guard guard(registry.lock);
  // Pages made from a PSH_PROPSHEETPAGE array have no entry here. The sheet still holds its
  // references, so erasing does not destroy a page under the lock.
  std::erase_if(registry.pages, [&](const auto& entry) {
    return std::find(sheet.pages.begin(), sheet.pages.end(), entry.second) != sheet.pages.end();
  });
}

// Null until BuildSheet stores the pointer, so SheetProc ignores the messages that arrive while
// the window is being created.
Sheet* SheetOf(HWND window) { return reinterpret_cast<Sheet*>(GetWindowLongPtrW(window, DWLP_USER)); }

LRESULT Notify(Sheet& sheet, Page& page, UINT code, LPARAM lParam) {
  // A page never shown cannot object, and 0 reads as consent for the notifications sent here.
  if (page.window == nullptr) return 0;
  PSHNOTIFY notify{};
  notify.hdr.hwndFrom = sheet.window;
  notify.hdr.idFrom = 0;
  notify.hdr.code = code;
  notify.lParam = lParam;
  return Send(page.window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

// Makes the page's window on first use and returns at once on later calls. False when the page's
// callback answers PSPCB_CREATE with 0 or the dialog cannot be created; the page can be tried
// again later.
bool CreatePage(Sheet& sheet, Page& page) {
  if (page.window != nullptr) return true;
  PROPSHEETPAGEW* copy = page.description();
  if ((copy->dwFlags & PSP_USECALLBACK) != 0 && copy->pfnCallback != nullptr &&
      copy->pfnCallback(nullptr, PSPCB_CREATE, copy) == 0)
    return false;
  DialogTemplate dialog = *page.dialog;
  // Works on a copy of the template: a page designed as a popup with a caption becomes a bare
  // child. WS_VISIBLE is removed so that the page appears only once Activate has its consent.
  dialog.style = (dialog.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME |
                                   WS_VISIBLE | DS_MODALFRAME | DS_CENTER)) |
                 WS_CHILD | DS_CONTROL;
  dialog.x = 0;
  dialog.y = 0;
  // A page that brings its activation context is made inside it, its initialisation included.
  ULONG_PTR cookie = 0;
  // hActCtx lies beyond the shorter structures, so it is used only when the caller's dwSize covers
  // the full one.
  const bool activated = (copy->dwFlags & PSP_USEFUSIONCONTEXT) != 0 && copy->dwSize >= sizeof(PROPSHEETPAGEW) &&
                         copy->hActCtx != nullptr && copy->hActCtx != INVALID_HANDLE_VALUE &&
                         ActivateActCtx(copy->hActCtx, &cookie) != FALSE;
  // The page's WM_INITDIALOG gets the sheet's own copy of the description as lParam, not the
  // caller's structure.
  page.window = CreateDialogFromTemplate(copy->hInstance, dialog, sheet.window, copy->pfnDlgProc,
                                         reinterpret_cast<LPARAM>(copy));
  // Done before the result is checked, so a failed creation does not leave the context active on
  // the thread.
  if (activated) DeactivateActCtx(0, cookie);
  if (page.window == nullptr) return false;
  MoveWindow(page.window, sheet.area.left, sheet.area.top, sheet.area.right - sheet.area.left,
             sheet.area.bottom - sheet.area.top, FALSE);
  // Page controls come first in the tab order, after the tabs themselves.
  const HWND tab = GetDlgItem(sheet.window, kTabId);
  SetWindowPos(page.window, tab != nullptr ? tab : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return true;
}

void ShowButton(HWND sheet, int id, bool shown, bool enabled) {
  if (const HWND button = GetDlgItem(sheet, id)) {
    ShowWindow(button, shown ? SW_SHOWNA : SW_HIDE);
    EnableWindow(button, enabled ? TRUE : FALSE);
  }
}

// Works out which buttons to show and enable. On the first of three pages, with nothing set, that
// is Next alone; on the second Back and Next; on the last Back and Finish, with Next hidden. With
// PSH_WIZARDHASFINISH both Next and Finish stay visible, and Finish is enabled unless
// PSWIZB_DISABLEDFINISH is set.
void UpdateWizardButtons(Sheet& sheet) {
  if (!sheet.wizard) return;
  const bool last = sheet.current == static_cast<int>(sheet.pages.size()) - 1;
  DWORD buttons = sheet.wizardButtons;
  if (!sheet.wizardButtonsSet) buttons = (sheet.current > 0 ? PSWIZB_BACK : 0) | (last ? PSWIZB_FINISH : PSWIZB_NEXT);
  const bool finishShown = (buttons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0 || (sheet.flags & PSH_WIZARDHASFINISH) != 0;
  const bool finishEnabled = (buttons & PSWIZB_FINISH) != 0 || ((sheet.flags & PSH_WIZARDHASFINISH) != 0 &&
                                                                  (buttons & PSWIZB_DISABLEDFINISH) == 0);
  ShowButton(sheet.window, kBackId, true, (buttons & PSWIZB_BACK) != 0);
  const bool nextShown = !finishShown || (sheet.flags & PSH_WIZARDHASFINISH) != 0;
  ShowButton(sheet.window, kNextId, nextShown, (buttons & PSWIZB_NEXT) != 0);
  ShowButton(sheet.window, kFinishId, finishShown, finishEnabled);
  // Enter goes to Finish when it is shown and Next is hidden or disabled, otherwise to Next.
  Send(sheet.window, DM_SETDEFID, finishShown && (!nextShown || (buttons & PSWIZB_NEXT) == 0) ? kFinishId : kNextId, 0);
}

void UpdateHelp(Sheet& sheet) {
  const HWND help = GetDlgItem(sheet.window, IDHELP);
  if (help == nullptr || sheet.current < 0) return;
  // The Help button is there if the sheet or any page asks for it, but works only on pages with
  // PSP_HASHELP.
  EnableWindow(help, (sheet.pages[static_cast<size_t>(sheet.current)]->description()->dwFlags & PSP_HASHELP) != 0);
}

// Only templates named by resource id can match; in-memory ones and those named by a string are
// passed over. -1 when there is none.
int IndexOfTemplate(const Sheet& sheet, LRESULT id) {
  for (size_t i = 0; i < sheet.pages.size(); ++i) {
    const PROPSHEETPAGEW* copy = sheet.pages[i]->description();
    if ((copy->dwFlags & PSP_DLGINDIRECT) == 0 && IS_INTRESOURCE(copy->pszTemplate) &&
        reinterpret_cast<LRESULT>(copy->pszTemplate) == id)
      return static_cast<int>(i);
  }
  return -1;
}

// Shows page `index`; PSN_SETACTIVE may move on (-1: the next page in `step`'s direction) or name
// another page by its template. False when no page could be shown.
bool Activate(Sheet& sheet, int index, int step) {
  // At most one attempt more than there are pages, so two pages that keep naming each other cannot
  // loop for ever. Running off either end also stops the search.
  for (int hops = 0; hops <= static_cast<int>(sheet.pages.size()) && index >= 0 &&
                     index < static_cast<int>(sheet.pages.size());
       ++hops) {
    Page& page = *sheet.pages[static_cast<size_t>(index)];
    if (!CreatePage(sheet, page)) {
      index += step;
      continue;
    }
    // Reset before PSN_SETACTIVE, so that the previous page's buttons do not carry over while
    // those this page sets in its handler are kept.
    if (sheet.wizard) sheet.wizardButtonsSet = false;
    const int previous = sheet.current;
    // Set before the page is asked, because its handler may send PSM_SETWIZBUTTONS, and the update
    // works from the current index.
    sheet.current = index;
    const LRESULT answer = Notify(sheet, page, PSN_SETACTIVE, 0);
    // Only wizards act on the answer; in a tabbed sheet the page is shown whatever it returns.
    if (answer == -1 && sheet.wizard) {
      sheet.current = previous;
      index += step;
      continue;
    }
    if (answer != 0 && answer != -1 && sheet.wizard) {
      const int named = IndexOfTemplate(sheet, answer);
      // A page naming itself, or a template the sheet does not have, counts as accepting and is
      // shown.
      if (named >= 0 && named != index) {
        sheet.current = previous;
        index = named;
        continue;
      }
    }
    // Other pages are hidden, not destroyed, so their controls keep what the user entered.
    for (const auto& other : sheet.pages)
      if (other->window != nullptr && other.get() != &page) ShowWindow(other->window, SW_HIDE);
    ShowWindow(page.window, SW_SHOWNA);
    if (sheet.titledByPages) SetWindowTextW(sheet.window, page.title.c_str());
    if (const HWND tab = GetDlgItem(sheet.window, kTabId)) Send(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    UpdateWizardButtons(sheet);
    UpdateHelp(sheet);
    return true;
  }
  return false;
}

// Asks the current page whether it can be left; any non-zero answer refuses. Pages usually check
// their fields here, so ask only when a move or an apply will really follow.
bool KillActive(Sheet& sheet) {
  if (sheet.current < 0) return true;
  return Notify(sheet, *sheet.pages[static_cast<size_t>(sheet.current)], PSN_KILLACTIVE, 0) == FALSE;
}

// Moves to another page as the tabs or PSM_SETCURSEL do: the current page may refuse to go.
bool Select(Sheet& sheet, int index) {
  if (index < 0 || index >= static_cast<int>(sheet.pages.size())) return false;
  // Choosing the page already shown succeeds without any notification.
  if (index == sheet.current) return true;
  if (!KillActive(sheet)) {
    // Sets the tab control back to the page that refused to go, so that tab and page agree.
    if (const HWND tab = GetDlgItem(sheet.window, kTabId)) Send(tab, TCM_SETCURSEL, static_cast<WPARAM>(sheet.current), 0);
    return false;
  }
  return Activate(sheet, index, 1);
}

// The current page has to pass PSN_KILLACTIVE, then every page with a window gets PSN_APPLY in
// order. The first refusal stops the round; pages before it have already handled theirs, but the
// applied and changed flags are updated only when all agree.
bool ApplyAll(Sheet& sheet, bool closing) {
  if (!KillActive(sheet)) return false;
  for (size_t i = 0; i < sheet.pages.size(); ++i) {
    Page& page = *sheet.pages[i];
    if (page.window == nullptr) continue;
    // lParam tells the page whether the sheet is closing (OK) or staying open (Apply).
    const LRESULT answer = Notify(sheet, page, PSN_APPLY, closing ? TRUE : FALSE);
    if (answer == PSNRET_INVALID) {
      // Goes straight to Activate: the current page has already agreed to be left, and Select
      // would ask it again.
      Activate(sheet, static_cast<int>(i), 1);
      return false;
    }
    if (answer == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  sheet.applied = true;
  for (const auto& page : sheet.pages) page->changed = false;
  if (const HWND apply = GetDlgItem(sheet.window, kApplyId)) EnableWindow(apply, FALSE);
  return true;
}

void Finish(Sheet& sheet, INT_PTR result) {
  // Lets PropertySheetW tell a result passed to EndDialog from a modal loop that ended some other
  // way.
  sheet.finished = true;
  EndDialog(sheet.window, result);
}

// 0 when nothing was applied, otherwise the restart flags if a page asked for any, or 1.
INT_PTR SheetResult(const Sheet& sheet) {
  if (!sheet.applied) return 0;
  return sheet.restart != 0 ? sheet.restart : 1;
}

void Cancel(Sheet& sheet) {
  if (sheet.current >= 0 && Notify(sheet, *sheet.pages[static_cast<size_t>(sheet.current)], PSN_QUERYCANCEL, 0) != 0)
    return;
  // Earlier applies are not undone: after Apply and then Cancel the sheet still returns 1 or the
  // restart flags.
  for (const auto& page : sheet.pages) Notify(sheet, *page, PSN_RESET, FALSE);
  Finish(sheet, SheetResult(sheet));
}

void Press(Sheet& sheet, int id) {
  const HWND button = GetDlgItem(sheet.window, id);
  // Also guards PSM_PRESSBUTTON, so a program cannot press a button the user could not.
  if (button != nullptr && (!IsWindowEnabled(button) || !IsWindowVisible(button))) return;
  Page* current = sheet.current >= 0 ? sheet.pages[static_cast<size_t>(sheet.current)].get() : nullptr;
  switch (id) {
    case IDOK:
      if (ApplyAll(sheet, true)) Finish(sheet, SheetResult(sheet));
      break;
    case IDCANCEL:
      Cancel(sheet);
      break;
    case kApplyId:
      ApplyAll(sheet, false);
      break;
    case IDHELP:
      if (current != nullptr) Notify(sheet, *current, PSN_HELP, 0);
      break;
    case kBackId:
    case kNextId: {
      if (current == nullptr) break;
      const bool forward = id == kNextId;
      // The page's answer decides: -1 stays, 0 goes to the neighbour, anything else names a page
      // by template id. On page 2, Next with answer 0 goes to 3.
      const LRESULT answer = Notify(sheet, *current, forward ? PSN_WIZNEXT : PSN_WIZBACK, 0);
      if (answer == -1) break;
      const int target = answer != 0 ? IndexOfTemplate(sheet, answer) : sheet.current + (forward ? 1 : -1);
      // The target is checked first, so a page is not told it is being left when there is nowhere
      // to go. An unknown template gives -1 and ends here.
      if (target < 0 || target >= static_cast<int>(sheet.pages.size()) || !KillActive(sheet)) break;
      Activate(sheet, target, forward ? 1 : -1);
      break;
    }
    case kFinishId:
      // A non-zero answer keeps the wizard open. Otherwise it counts as applied, so the result is
      // non-zero; PSN_APPLY is not sent.
      if (current != nullptr && Notify(sheet, *current, PSN_WIZFINISH, 0) != 0) break;
      sheet.applied = true;
      Finish(sheet, SheetResult(sheet));
      break;
    default:
      break;
  }
}

// A dialog procedure's return value only says the message was handled; the value the sender sees
// has to be stored in DWLP_MSGRESULT.
INT_PTR Answer(HWND window, LRESULT value) {
  SetWindowLongPtrW(window, DWLP_MSGRESULT, value);
  return TRUE;
}

// Handles the sheet's buttons and tabs and the PSM_* messages from pages. FALSE leaves a message
// to the default dialog handling.
INT_PTR CALLBACK SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Sheet* sheet = SheetOf(window);
  if (sheet == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      // BN_CLICKED is 0, so commands without a notification code, as Escape produces, are handled
      // like clicks.
      if (HIWORD(wParam) == BN_CLICKED) Press(*sheet, LOWORD(wParam));
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom != kTabId) return FALSE;
      // TRUE forbids the change of tab, so a refusal from the current page has to be inverted.
      if (header->code == TCN_SELCHANGING) return Answer(window, KillActive(*sheet) ? FALSE : TRUE);
      if (header->code == TCN_SELCHANGE) {
        // The page being left already agreed during TCN_SELCHANGING, so Activate is called without
        // asking again.
        Activate(*sheet, static_cast<int>(Send(header->hwndFrom, TCM_GETCURSEL, 0, 0)), 1);
        return TRUE;
      }
      return FALSE;
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
      for (const auto& page : sheet->pages)
        if (page->window == reinterpret_cast<HWND>(wParam)) page->changed = message == PSM_CHANGED;
      // Apply stays enabled while any page still has changes, so one page reporting PSM_UNCHANGED
      // does not disable it for the others.
      const bool any = std::any_of(sheet->pages.begin(), sheet->pages.end(), [](const auto& p) { return p->changed; });
      if (const HWND apply = GetDlgItem(window, kApplyId)) EnableWindow(apply, any ? TRUE : FALSE);
      return Answer(window, TRUE);
    }
    case PSM_SETWIZBUTTONS:
      sheet->wizardButtons = static_cast<DWORD>(lParam);
      sheet->wizardButtonsSet = true;
      UpdateWizardButtons(*sheet);
      return Answer(window, TRUE);
    case PSM_PRESSBUTTON: {
      // In the order of the PSBTN_* values, starting at 0 for Back; numbers past the end are
      // ignored.
      static const int kButtons[] = {kBackId, kNextId, kFinishId, IDOK, kApplyId, IDCANCEL, IDHELP};
      if (wParam < sizeof kButtons / sizeof kButtons[0]) Press(*sheet, kButtons[wParam]);
      return Answer(window, TRUE);
    }
    case PSM_SETCURSEL: {
      int index = static_cast<int>(wParam);
      // A page handle in lParam takes precedence over the index in wParam. The index remains in
      // use when the handle is not one of this sheet's pages.
      for (size_t i = 0; lParam != 0 && i < sheet->pages.size(); ++i)
        if (FindPage(reinterpret_cast<HPROPSHEETPAGE>(lParam)) == sheet->pages[i]) index = static_cast<int>(i);
      return Answer(window, Select(*sheet, index) ? TRUE : FALSE);
    }
    case PSM_GETCURRENTPAGEHWND:
      return Answer(window, reinterpret_cast<LRESULT>(
                                sheet->current >= 0 ? sheet->pages[static_cast<size_t>(sheet->current)]->window : nullptr));
    case PSM_GETTABCONTROL:
      return Answer(window, reinterpret_cast<LRESULT>(GetDlgItem(window, kTabId)));
    case PSM_ISDIALOGMESSAGE:
      return Answer(window, IsDialogMessageW(window, reinterpret_cast<LPMSG>(lParam)));
    case PSM_APPLY:
      return Answer(window, ApplyAll(*sheet, false) ? TRUE : FALSE);
    case PSM_SETTITLEW: {
      std::u16string title = ResourceText(nullptr, reinterpret_cast<LPCWSTR>(lParam));
      if ((wParam & PSH_PROPTITLE) != 0) title += u" Properties";
      SetWindowTextW(window, title.c_str());
      return Answer(window, TRUE);
    }
    case PSM_SETFINISHTEXTW:
      if (const HWND finish = GetDlgItem(window, kFinishId)) SetWindowTextW(finish, reinterpret_cast<LPCWSTR>(lParam));
      // Leaves Finish as the way forward and keeps Back only if it was in the stored button set.
      sheet->wizardButtons = PSWIZB_FINISH | (sheet->wizardButtons & PSWIZB_BACK);
      sheet->wizardButtonsSet = true;
      UpdateWizardButtons(*sheet);
      return Answer(window, TRUE);
    case PSM_CANCELTOCLOSE:
      if (const HWND cancel = GetDlgItem(window, IDCANCEL)) EnableWindow(cancel, FALSE);
      if (const HWND ok = GetDlgItem(window, IDOK)) SetWindowTextW(ok, u"Close");
      return Answer(window, TRUE);
    case PSM_QUERYSIBLINGS:
      // Asks the created pages in order and stops at the first non-zero answer, so later pages do
      // not see the query.
      for (const auto& page : sheet->pages)
        if (page->window != nullptr)
          if (const LRESULT answer = Send(page->window, PSM_QUERYSIBLINGS, wParam, lParam); answer != 0)
            return Answer(window, answer);
      return Answer(window, 0);
    case PSM_RESTARTWINDOWS:
      // ORed, so requests from several pages add up. ID_PSREBOOTSYSTEM is 3 and includes
      // ID_PSRESTARTWINDOWS, which is 2, so a reboot wins in either order.
      sheet->restart |= ID_PSRESTARTWINDOWS;
      return Answer(window, TRUE);
    case PSM_REBOOTSYSTEM:
      sheet->restart |= ID_PSREBOOTSYSTEM;
      return Answer(window, TRUE);
    case PSM_INDEXTOPAGE: {
      if (wParam >= sheet->pages.size()) return Answer(window, 0);
      PageRegistry& registry = Pages();
      std::lock_guard guard(registry.lock);
      // Searches by page because handles are the map's keys. A page from a PSH_PROPSHEETPAGE array
      // has no handle and gives 0.
      for (const auto& [value, page] : registry.pages)
        if (page == sheet->pages[wParam]) return Answer(window, static_cast<LRESULT>(value));
      return Answer(window, 0);
    }
    case PSM_PAGETOINDEX: {
      const std::shared_ptr<Page> page = FindPage(reinterpret_cast<HPROPSHEETPAGE>(lParam));
      const auto at = std::find(sheet->pages.begin(), sheet->pages.end(), page);
      // An unknown handle gives a null page, which no sheet contains, so the answer is -1.
      return Answer(window, at == sheet->pages.end() ? -1 : at - sheet->pages.begin());
    }
    case WM_NCDESTROY:
      // A modeless sheet belongs to its window.
      if (sheet->modeless) {
        // The pointer is cleared before the callbacks run and the sheet is deleted, so any later
        // message finds no sheet. A modal sheet is left alone here, as PropertySheetW still reads
        // it.
        SetWindowLongPtrW(window, DWLP_USER, 0);
        ReleasePages(*sheet);
        delete sheet;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

HWND AddButton(HWND sheet, const char16_t* text, int id, int x, int y, bool isDefault) {
  // For a child window the menu parameter carries the control id, which GetDlgItem looks up later.
  return CreateWindowExW(0, u"Button", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                         x, y, kButtonWidth, kButtonHeight, sheet, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         nullptr, nullptr);
}

// The sheet's window with its tabs or wizard buttons, laid out around its largest page.
HWND BuildSheet(Sheet& sheet, const PROPSHEETHEADERW& header, const std::u16string& caption) {
  // Starts from the largest width and the largest height over all pages, so every page fits
  // without resizing the sheet. The sizes come from the templates, as no page has a window yet.
  SIZE page{0, 0};
  for (const auto& each : sheet.pages) {
    const SIZE size = TemplatePixels(*each->dialog);
    page.cx = std::max(page.cx, size.cx);
    page.cy = std::max(page.cy, size.cy);
  }
  DialogTemplate frame;
  frame.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  frame.exStyle = sheet.wizard || (header.dwFlags & PSH_NOCONTEXTHELP) != 0 ? 0 : WS_EX_CONTEXTHELP;
  frame.caption = caption;
  const HWND owner = header.hwndParent != nullptr ? RootOf(header.hwndParent) : nullptr;
  // Created without controls; the tabs and buttons are added below, once the sheet pointer is in
  // place for SheetProc.
  const HWND window = CreateDialogFromTemplate(header.hInstance, frame, owner, SheetProc, 0);
  if (window == nullptr) return nullptr;
  sheet.window = window;
  SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet));
  const HFONT font = reinterpret_cast<HFONT>(Send(window, WM_GETFONT, 0, 0));

  int bottom = 0;
  if (sheet.wizard) {
    sheet.area = {0, 0, page.cx, page.cy};
    bottom = page.cy;
  } else {
    // Tabs that do not fit the page's width wrap onto more rows, and the page moves down under them.
    const HWND tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | TCS_MULTILINE, kMargin,
                                     kMargin, page.cx + 8, page.cy + kTabHeight + 4, window,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTabId)), nullptr, nullptr);
    for (size_t i = 0; i < sheet.pages.size(); ++i) {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = sheet.pages[i]->title.data();
      Send(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    // The row count is known only after all tabs are in. One row gives a strip of 26 pixels, and
    // each further row adds kTabRowHeight.
    const int strip = kTabHeight + (static_cast<int>(Send(tab, TCM_GETROWCOUNT, 0, 0)) - 1) * kTabRowHeight;
    MoveWindow(tab, kMargin, kMargin, page.cx + 8, page.cy + strip + 4, FALSE);
    // Inside the tab control by 4 pixels at the sides. A 200 by 100 page under one row gives left
    // 11, top 33, right 211 and bottom 133.
    sheet.area = {kMargin + 4, kMargin + strip, kMargin + 4 + page.cx, kMargin + strip + page.cy};
    bottom = kMargin + page.cy + strip + 4;
  }
  const bool help = (header.dwFlags & PSH_HASHELP) != 0 ||
                    std::any_of(sheet.pages.begin(), sheet.pages.end(),
                                [](const auto& p) { return (p->description()->dwFlags & PSP_HASHELP) != 0; });
  std::vector<std::pair<const char16_t*, int>> buttons;
  if (sheet.wizard) {
    buttons = {{u"< &Back", kBackId}, {u"&Next >", kNextId}, {u"Finish", kFinishId}, {u"Cancel", IDCANCEL}};
  } else {
    buttons = {{u"OK", IDOK}, {u"Cancel", IDCANCEL}};
    if ((header.dwFlags & PSH_NOAPPLYNOW) == 0) buttons.push_back({u"&Apply", kApplyId});
  }
  if (help) buttons.push_back({u"Help", IDHELP});
  // Room for the page or for the button row, whichever is wider. OK, Cancel and Apply need 3 * 81
  // + 7 = 250 pixels.
  const int width = std::max<int>(sheet.area.right + kMargin, static_cast<int>(buttons.size()) * (kButtonWidth + 6) + kMargin);
  const int y = bottom + kMargin;
  // Aligns the row to the right: at a width of 250, three buttons start at 250 - 243 = 7.
  int x = width - static_cast<int>(buttons.size()) * (kButtonWidth + 6);
  for (const auto& [text, id] : buttons) {
    const HWND button = AddButton(window, text, id, x, y, id == IDOK || id == kNextId);
    Send(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Finish shares Next's place until it is needed.
    if (id != kFinishId || (sheet.flags & PSH_WIZARDHASFINISH) != 0) x += kButtonWidth + 6;
    // x already points past Next, so one step back is Next's place: with Back at 7 and Next at 88,
    // x is 169 and Finish moves to 88. Cancel then takes 169.
    if (id == kFinishId && (sheet.flags & PSH_WIZARDHASFINISH) == 0) MoveWindow(button, x - kButtonWidth - 6, y, kButtonWidth, kButtonHeight, FALSE);
  }
  // Nothing has changed yet; the first PSM_CHANGED from a page enables it.
  if (const HWND apply = GetDlgItem(window, kApplyId)) EnableWindow(apply, FALSE);
  RECT client{0, 0, width, y + kButtonHeight + kMargin};
  RECT outer = client;
  // The layout above is for the client area; this adds the frame and caption for MoveWindow.
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  const int outerWidth = outer.right - outer.left;
  const int outerHeight = outer.bottom - outer.top;
  // Centred on the desktop. A sheet larger than the desktop is held at 0, so its caption and left
  // edge stay in view.
  MoveWindow(window, std::max(0, (desktop.right - outerWidth) / 2), std::max(0, (desktop.bottom - outerHeight) / 2),
             outerWidth, outerHeight, FALSE);
  Send(window, DM_SETDEFID, sheet.wizard ? kNextId : IDOK, 0);
  return window;
}

}  // namespace

}  // namespace qvx::user

using namespace qvx::user;

extern "C" {

// The handle stays valid until DestroyPropertySheetPage, or until a sheet using it is finished and
// ReleasePages removes it.
HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer) {
  if (constPropSheetPagePointer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<Page> page = MakePage(*constPropSheetPagePointer);
  if (page == nullptr) {
    // Keeps an error that is already set and fills in a general one only when there is none.
    if (GetLastError() == 0) SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  PageRegistry& registry = Pages();
  std::lock_guard guard(registry.lock);
  const uintptr_t value = registry.next;
  // Steps of 2 keep every value odd.
  registry.next += 2;
  registry.pages.emplace(value, std::move(page));
  return reinterpret_cast<HPROPSHEETPAGE>(value);
}

// Taken out of the registry under the lock but released after it, since the page's callback may
// create or destroy other pages. A second call with the same handle fails.
BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPSPage) {
  std::shared_ptr<Page> page;
  {
    PageRegistry& registry = Pages();
    std::lock_guard guard(registry.lock);
    const auto found = registry.pages.find(reinterpret_cast<uintptr_t>(hPSPage));
    if (found == registry.pages.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    page = std::move(found->second);
    registry.pages.erase(found);
  }
  Release(*page);
  return TRUE;
}

INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW lppsph) {
  if (lppsph == nullptr || lppsph->dwSize < offsetof(PROPSHEETHEADERW, pfnCallback) || lppsph->nPages == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (lppsph->hwndParent != nullptr && CheckWindow(lppsph->hwndParent) == nullptr) return -1;
  // Owned here, so the early returns below free it; only a modeless sheet passes it on.
  auto sheet = std::make_unique<Sheet>();
  sheet->wizard = (lppsph->dwFlags & (PSH_WIZARD | PSH_WIZARD97)) != 0;
  sheet->flags = lppsph->dwFlags;
  std::vector<HPROPSHEETPAGE> made;
  const auto* at = reinterpret_cast<const unsigned char*>(lppsph->ppsp);
  for (UINT i = 0; i < lppsph->nPages; ++i) {
    std::shared_ptr<Page> page;
    if ((lppsph->dwFlags & PSH_PROPSHEETPAGE) != 0) {
      const auto* description = reinterpret_cast<const PROPSHEETPAGEW*>(at);
      page = MakePage(*description);
      // Entries follow each other at their own dwSize, so callers may append data to each. Using
      // sizeof instead would land in the middle of the next one.
      at += description->dwSize;
    } else {
      page = FindPage(lppsph->phpage[i]);
    }
    // Pages that could not be made and unknown handles are left out; the call fails only when none
    // is left.
    if (page != nullptr) sheet->pages.push_back(page);
  }
  if (sheet->pages.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  std::u16string caption = ResourceText(lppsph->hInstance, lppsph->pszCaption);
  if ((lppsph->dwFlags & PSH_PROPTITLE) != 0) caption += u" Properties";
  // Tested after the suffix is added: with PSH_PROPTITLE the caption is never empty, so the page
  // titles are not used.
  sheet->titledByPages = sheet->wizard && caption.empty();
  if ((lppsph->dwFlags & PSH_USECALLBACK) != 0 && lppsph->pfnCallback != nullptr)
    lppsph->pfnCallback(nullptr, PSCB_PRECREATE, 0);
  const HWND window = BuildSheet(*sheet, *lppsph, caption);
  if (window == nullptr) return -1;
  if ((lppsph->dwFlags & PSH_USECALLBACK) != 0 && lppsph->pfnCallback != nullptr)
    lppsph->pfnCallback(window, PSCB_INITIALIZED, 0);

  int start = 0;
  if ((lppsph->dwFlags & PSH_USEPSTARTPAGE) != 0) {
    // The start page is found by comparing titles; without a match the sheet opens on page 0, as
    // it does for an nStartPage out of range.
    const std::u16string wanted = ResourceText(lppsph->hInstance, lppsph->pStartPage);
    for (size_t i = 0; i < sheet->pages.size(); ++i)
      if (sheet->pages[i]->title == wanted) start = static_cast<int>(i);
  } else if (lppsph->nStartPage < sheet->pages.size()) {
    start = static_cast<int>(lppsph->nStartPage);
  }
  // Pages that cannot be created are skipped going forward from the start page. If none can be
  // shown the window is destroyed while `sheet` is still owned here.
  if (!Activate(*sheet, start, 1)) {
    DestroyWindow(window);
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (sheet->current >= 0) {
    // The focus goes to the page's first tab stop rather than to the tabs or the sheet's buttons.
    const HWND first = GetNextDlgTabItem(sheet->pages[static_cast<size_t>(sheet->current)]->window, nullptr, FALSE);
    FocusDialogControl(first != nullptr ? first : GetDlgItem(window, IDOK));
  }
  const HWND owner = GetWindow(window, GW_OWNER);
  if ((lppsph->dwFlags & PSH_MODELESS) != 0) {
    // From here the window owns the sheet and WM_NCDESTROY deletes it, hence the release() below.
    // It is set only after activation has succeeded; before that this function still frees the
    // sheet.
    sheet->modeless = true;
    ShowWindow(window, SW_SHOWNORMAL);
    sheet.release();
    return reinterpret_cast<INT_PTR>(window);
  }
  const INT_PTR ended = RunModal(window, owner);
  // The callers' callbacks and reference counts are released only after the modal loop has ended,
  // when the sheet no longer needs its pages.
  ReleasePages(*sheet);
  return sheet->finished ? ended : SheetResult(*sheet);
}

}  // extern "C"
