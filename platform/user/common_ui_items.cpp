/*
 * Turns a caller's array of option items into property sheet pages, with a label and a combo box
 * or number field for each shown item, and reports what a person changes to the caller's callback.
 * Make spreads the items over pages and CreatePages hands these to the sheet, whose messages then
 * drive PageProc to build, fill and read the controls. The item array is the shared state: changes
 * are written straight into it, and the callback may alter it and have the open pages refreshed.
 * Templates and page records are passed to the sheet as plain pointers, so the ItemPages object
 * must outlive it.
 */
#include "user/common_ui_items.h"

#include <commctrl.h>
#include <htmlhelp.h>
#include <winbase.h>
#include <winuser.h>

#include <cstring>
#include <string>
#include <string_view>

namespace qvx::user {

namespace {

// Layout in dialog units on a page of the usual size.
constexpr short kPageWidth = 252;
constexpr short kPageHeight = 218;
constexpr int kMargin = 7;
constexpr int kRowHeight = 15;
constexpr int kLabelWidth = 100;
constexpr int kControlHeight = 12;
constexpr int kListHeight = 120;
constexpr int kFirstId = 1000;  // item i: label kFirstId + 2i, control kFirstId + 2i + 1
constexpr char16_t kFontName[] = u"MS Shell Dlg";
constexpr WORD kFontPoints = 8;

// Item 3 gets label 1006 and control 1007. Controls always have odd offsets from kFirstId, which
// lets PageProc tell them from labels and work back to the item.
int ControlId(WORD item) { return kFirstId + 2 * item + 1; }
int LabelId(WORD item) { return kFirstId + 2 * item; }

// An empty classic template with the page's size and font; the controls are made at WM_INITDIALOG.
std::vector<unsigned char> EmptyTemplate() {
  std::vector<unsigned char> bytes(sizeof(DLGTEMPLATE));
  DLGTEMPLATE header{};
  // DS_SETFONT promises a point size and font name after the caption, so the two go together. The
  // header's item count stays zero.
  header.style = DS_SETFONT | WS_CHILD | WS_CAPTION;
  header.cx = kPageWidth;
  header.cy = kPageHeight;
  std::memcpy(bytes.data(), &header, sizeof(header));
  const auto put = [&](const void* data, size_t size) {
    const auto* from = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), from, from + size);
  };
  const WORD none = 0;
  put(&none, sizeof(none));  // menu
  put(&none, sizeof(none));  // class
  put(&none, sizeof(none));  // caption
  put(&kFontPoints, sizeof(kFontPoints));
  // The size of the array includes the terminating null, which the template needs to end the name.
  put(kFontName, sizeof(kFontName));
  return bytes;
}

// Converts dialog units to pixels by the page's own font, so the page window must already exist.
RECT Units(HWND page, int x, int y, int width, int height) {
  RECT rect{x, y, x + width, y + height};
  MapDialogRect(page, &rect);
  return rect;
}

HWND MakeControl(HWND page, const char16_t* type, const char16_t* text, DWORD style, int id, const RECT& rect) {
  return CreateWindowExW(0, type, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top, rect.right - rect.left,
                         rect.bottom - rect.top, page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                         nullptr);
}

// Decides between a combo box and a number field, both when controls are made and when their
// values are shown, so the two always agree.
bool HasChoices(BYTE type) { return type != TVOT_UDARROW && type != TVOT_EDITBOX && type != TVOT_PUSHBUTTON; }

// The owner's help file, in the viewer its kind needs: compiled HTML help in the viewer's own
// module (loaded on first use, as a program that never asks for help never maps it), classic help
// through WinHelpW.
void OpenHelp(HWND page, const WCHAR* file) {
  const std::u16string_view path(file);
  if (path.find(u".chm") != std::u16string_view::npos) {
    static PFNHTMLHELPW htmlHelp = nullptr;
    // A failed load leaves the pointer null, so the next request for help tries again; once found,
    // the function is reused.
    if (htmlHelp == nullptr)
      if (const HMODULE viewer = LoadLibraryW(HTMLHELP_MODULE))
        htmlHelp = reinterpret_cast<PFNHTMLHELPW>(GetProcAddress(viewer, "HtmlHelpW"));
    if (htmlHelp != nullptr) htmlHelp(page, file, HH_DISPLAY_TOC, 0);
  } else if (path.find(u".hlp") != std::u16string_view::npos) {
    WinHelpW(page, file, HELP_FINDER, 0);
  }
}

}  // namespace

// Returns null when there are no items. Otherwise there is at least one page, even if the caller
// describes none.
std::unique_ptr<ItemPages> ItemPages::Make(const COMPROPSHEETUI& ui) {
  if (ui.pOptItem == nullptr || ui.cOptItem == 0) return nullptr;
  std::unique_ptr<ItemPages> pages(new ItemPages(ui));
  const WORD count = ui.pDlgPage != nullptr && ui.cDlgPage != 0 ? ui.cDlgPage : 1;
  for (WORD i = 0; i < count; ++i) {
    auto page = std::make_unique<Page>();
    page->owner = pages.get();
    page->index = static_cast<BYTE>(i);
    page->dialog = EmptyTemplate();
    // With a single page every item goes on it, whatever page index it carries; with several, an
    // item whose index matches no page appears nowhere.
    for (WORD item = 0; item < ui.cOptItem; ++item)
      if (ui.pOptItem[item].DlgPageIdx == i || count == 1) page->items.push_back(item);
    pages->pages_.push_back(std::move(page));
    const LPWSTR name = ui.pDlgPage != nullptr && ui.cDlgPage != 0 ? ui.pDlgPage[i].pTabName : nullptr;
    // The title is the page's tab name, or else the name of the item set, or else a fixed word.
    pages->titles_.emplace_back(name != nullptr ? name : (ui.pOptItemName != nullptr ? ui.pOptItemName : u"Options"));
  }
  return pages;
}

std::vector<HPROPSHEETPAGE> ItemPages::CreatePages() {
  std::vector<HPROPSHEETPAGE> made;
  // A page the system fails to create is left out, so the result can be shorter than pages_.
  for (size_t i = 0; i < pages_.size(); ++i) {
    PROPSHEETPAGEW description{};
    description.dwSize = sizeof(description);
    description.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE | (ui_.pHelpFile != nullptr ? PSP_HASHELP : 0);
    description.pResource = reinterpret_cast<LPCDLGTEMPLATE>(pages_[i]->dialog.data());
    description.pszTitle = titles_[i].c_str();
    description.pfnDlgProc = PageProc;
    // Comes back in WM_INITDIALOG, where PageProc uses it to find the page record.
    description.lParam = reinterpret_cast<LPARAM>(pages_[i].get());
    if (const HPROPSHEETPAGE page = CreatePropertySheetPageW(&description)) made.push_back(page);
  }
  return made;
}

void ItemPages::CreateControls(Page& page) {
  int y = kMargin;
  for (const WORD index : page.items) {
    const OPTITEM& item = ui_.pOptItem[index];
    // Skipped items take no row, so the shown ones close up: their rows start at 7, 22, 37 and so
    // on.
    if ((item.Flags & OPTIF_HIDE) != 0 || item.pOptType == nullptr) continue;
    const DWORD disabled = (item.Flags & OPTIF_DISABLED) != 0 ? WS_DISABLED : 0;
    MakeControl(page.window, u"Static", item.pName, SS_LEFT, LabelId(index), Units(page.window, kMargin, y + 2, kLabelWidth, 8));
    const int x = kMargin + kLabelWidth + 4;
    // The control starts at 7 + 100 + 4 = 111 and is 252 - 111 - 7 = 134 units wide; a number
    // field takes half of that, 67.
    const int width = kPageWidth - x - kMargin;
    const OPTTYPE& type = *item.pOptType;
    if (HasChoices(type.Type)) {
      const HWND control = MakeControl(page.window, u"ComboBox", u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | disabled,
                     ControlId(index), Units(page.window, x, y, width, kListHeight));
      // The choices are added in order to an unsorted list, so a combo box index is also the
      // item's Sel value.
      for (WORD choice = 0; choice < type.Count; ++choice)
        SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type.pOptParam[choice].pData));
    } else {
      MakeControl(page.window, u"Edit", u"", ES_NUMBER | WS_BORDER | WS_TABSTOP | disabled, ControlId(index),
                     Units(page.window, x, y, width / 2, kControlHeight));
    }
    y += kRowHeight;
  }
}

void ItemPages::ShowItems(const Page& page) {
  for (const WORD index : page.items) {
    const OPTITEM& item = ui_.pOptItem[index];
    const HWND control = GetDlgItem(page.window, ControlId(index));
    // Hidden items and those without a type never got a control. Skipping them here also ensures
    // that pOptType below is not null.
    if (control == nullptr) continue;
    EnableWindow(control, (item.Flags & OPTIF_DISABLED) == 0);
    if (HasChoices(item.pOptType->Type)) {
      if (SendMessageW(control, CB_GETCURSEL, 0, 0) != item.Sel) SendMessageW(control, CB_SETCURSEL, item.Sel, 0);
    } else if (GetDlgItemInt(page.window, ControlId(index), nullptr, TRUE) != static_cast<UINT>(item.Sel)) {
      // Written only when the number differs, since setting the text raises EN_CHANGE again and
      // would disturb what a person is typing.
      SetDlgItemInt(page.window, ControlId(index), static_cast<UINT>(item.Sel), TRUE);
    }
  }
}

LONG ItemPages::Call(Page& page, WORD reason, POPTITEM current, LONG oldSelection) {
  if (ui_.pfnCallBack == nullptr) return CPSUICB_ACTION_NONE;
  CPSUICBPARAM param{};
  param.cbSize = sizeof(param);
  param.Reason = reason;
  param.hDlg = page.window;
  param.pOptItem = ui_.pOptItem;
  param.cOptItem = ui_.cOptItem;
  param.pCurItem = current;
  param.OldSel = oldSelection;
  param.UserData = ui_.UserData;
  const LONG action = ui_.pfnCallBack(&param);
  // These two answers mean the callback has altered items, possibly on other pages, so all pages
  // that have a window are refreshed.
  if (action == CPSUICB_ACTION_OPTIF_CHANGED || action == CPSUICB_ACTION_REINIT_ITEMS)
    for (const auto& other : pages_)
      if (other->window != nullptr) ShowItems(*other);
  return action;
}

void ItemPages::Changed(Page& page, WORD index, LONG selection) {
  OPTITEM& item = ui_.pOptItem[index];
  // Stops echoes: when ShowItems writes a value into a control, the resulting notification finds
  // Sel already equal and ends here.
  if (item.Sel == selection) return;
  const LONG old = item.Sel;
  // The new value and its flag are stored before the callback runs, which gets the old value
  // separately as OldSel.
  item.Sel = selection;
  item.Flags |= OPTIF_CHANGED;
  PropSheet_Changed(GetParent(page.window), page.window);
  Call(page, CPSUICB_REASON_SEL_CHANGED, &item, old);
}

// The sheet sends PSN_APPLY to its created pages in page order; the first of this set's pages
// to hear it tells the owner once for all of them.
bool ItemPages::FirstCreated(const Page& page) const {
  // A page without a window has not been created yet. If page 0 was never opened but 1 and 2 were,
  // page 1 is the one that answers true.
  for (const auto& other : pages_)
    if (other->window != nullptr) return other.get() == &page;
  return false;
}

INT_PTR CALLBACK ItemPages::PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* page = reinterpret_cast<Page*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(page));
    // Set before CreateControls and ShowItems, which both reach the dialog through page.window.
    page->window = window;
    page->owner->CreateControls(*page);
    page->owner->ShowItems(*page);
    return TRUE;
  }
  auto* page = reinterpret_cast<Page*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages that arrive before WM_INITDIALOG find no page stored yet and get default handling.
  if (page == nullptr) return FALSE;
  ItemPages& self = *page->owner;
  if (message == WM_COMMAND) {
    const int id = LOWORD(wParam);
    // Refuses ids below the range and the labels' even offsets. For id 1007 the offset is 7, and 7
    // / 2 gives item 3.
    if (id < kFirstId || (id - kFirstId) % 2 == 0) return FALSE;
    const WORD index = static_cast<WORD>((id - kFirstId) / 2);
    if (index >= self.ui_.cOptItem) return FALSE;
    const HWND control = reinterpret_cast<HWND>(lParam);
    if (HIWORD(wParam) == CBN_SELCHANGE) {
      self.Changed(*page, index, static_cast<LONG>(SendMessageW(control, CB_GETCURSEL, 0, 0)));
    } else if (HIWORD(wParam) == EN_CHANGE) {
      BOOL ok = FALSE;
      const UINT value = GetDlgItemInt(window, id, &ok, TRUE);
      // Text that is no number, such as a field emptied for retyping, leaves the item's last value
      // in place.
      if (ok) self.Changed(*page, index, static_cast<LONG>(value));
    }
    return TRUE;
  }
  if (message != WM_NOTIFY) return FALSE;
  const auto* notify = reinterpret_cast<const PSHNOTIFY*>(lParam);
  LRESULT result = PSNRET_NOERROR;
  switch (notify->hdr.code) {
    case PSN_SETACTIVE:
      self.Call(*page, CPSUICB_REASON_SETACTIVE, nullptr, 0);
      // Comes after the callback, so item changes it makes while the page is being activated are
      // shown whatever it returns.
      self.ShowItems(*page);
      break;
    case PSN_KILLACTIVE:
      self.Call(*page, CPSUICB_REASON_KILLACTIVE, nullptr, 0);
      break;
    case PSN_APPLY:
      if (!self.FirstCreated(*page)) break;
      // A refusal keeps the sheet open on this page and leaves the items marked as changed.
      if (self.Call(*page, CPSUICB_REASON_APPLYNOW, nullptr, 0) == CPSUICB_ACTION_NO_APPLY_EXIT) {
        result = PSNRET_INVALID_NOCHANGEPAGE;
        break;
      }
      for (WORD i = 0; i < self.ui_.cOptItem; ++i) self.ui_.pOptItem[i].Flags &= ~OPTIF_CHANGED;
      // A nonzero lParam means the sheet was closed with OK; the Apply button sends zero.
      if (notify->lParam != 0) self.closedWithOk_ = true;
      break;
    case PSN_RESET:
      self.closedWithOk_ = false;
      break;
    case PSN_HELP:
      if (self.ui_.pHelpFile != nullptr) OpenHelp(window, self.ui_.pHelpFile);
      break;
    default:
      return FALSE;
  }
  // A dialog procedure's return value only says that the message was handled; the sheet reads its
  // actual answer from DWLP_MSGRESULT.
  SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
  return TRUE;
}

}  // namespace qvx::user
