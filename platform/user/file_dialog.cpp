// GetOpenFileNameW and GetSaveFileNameW: a modal dialog that browses the real file system, with
// the caller's filters, a default extension, and the prompts for a missing or an existing file.
#include <commdlg.h>
#include <fnmatch.h>
#include <winerror.h>
#include <winuser.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>

#include "base/unicode.h"
#include "user/dialog_box.h"
#include "user/dialog_template.h"
#include "user/text_compare.h"

namespace qvx::user {

namespace {

namespace fs = std::filesystem;

// The platform's control identifiers in its file dialogs.
constexpr int kFolder = 0x0471;     // cmb2
constexpr int kFiles = 0x0460;      // lst1
constexpr int kName = 0x0480;       // edt1
constexpr int kType = 0x0470;       // cmb1

// One value for the whole process, set back to 0 when a dialog call begins. Cancelling leaves it
// 0, which lets a caller tell a cancelled dialog from a failed one, as both return FALSE.
std::atomic<DWORD> lastError{0};

struct Filter {
  std::u16string description;
  std::vector<std::string> patterns;
};

struct Entry {
  std::u16string name;
  bool folder;
};

// The state of one dialog call. It lives on Browse's stack and the dialog holds a plain pointer to
// it, which works because Browse does not return before the modal loop ends. `request` is the
// caller's own record, and results are written straight into it.
struct Browser {
  OPENFILENAMEW* request;
  bool save;
  fs::path folder;
  std::vector<Filter> filters;
  // While not empty, this takes the place of the filter chosen in the type box.
  std::vector<std::string> typedPatterns;  // a pattern typed into the name box
  // In the same order as the rows of the list box, so a row number is also an index here. The list
  // box must therefore stay unsorted, and Fill must change both together.
  std::vector<Entry> entries;
};

// Splits the caller's block of string pairs, each a description and its patterns, up to an empty
// description. "Text\0*.txt;*.log\0\0" gives one filter named "Text" with the patterns "*.txt" and
// "*.log". A null block gives no filters.
std::vector<Filter> FiltersOf(LPCWSTR block) {
  std::vector<Filter> filters;
  for (const char16_t* at = block; at != nullptr && *at != 0;) {
    Filter filter;
    filter.description = at;
    at += filter.description.size() + 1;
    const std::string patterns = base::ToUtf8(at);
    at += std::u16string_view(at).size() + 1;
    size_t start = 0;
    while (start <= patterns.size()) {
      // With no further ';' the search returns npos, which std::min turns into the end of the
      // string. Empty pieces are dropped: "*.a;;*.b" has length 8 and yields the pieces 0 to 3 and
      // 5 to 8, then start becomes 9 and the loop ends.
      const size_t end = std::min(patterns.find(';', start), patterns.size());
      if (end > start) filter.patterns.push_back(patterns.substr(start, end - start));
      start = end + 1;
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

const std::vector<std::string>& CurrentPatterns(Browser& browser, HWND dialog) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::vector<std::string> everything{"*"};
  if (!browser.typedPatterns.empty()) return browser.typedPatterns;
  const auto chosen = static_cast<int>(SendDlgItemMessageW(dialog, kType, CB_GETCURSEL, 0, 0));
  // The type box is filled in the order of `filters`, so its row is an index into them. With no
  // filters nothing is selected, the row is negative and every file matches.
  if (chosen < 0 || chosen >= static_cast<int>(browser.filters.size())) return everything;
  return browser.filters[static_cast<size_t>(chosen)].patterns;
}

// Reads the current folder again and rebuilds both `entries` and the list box from it. The parent
// folder comes first, then folders, then matching files, each group sorted by name without regard
// to case.
void Fill(Browser& browser, HWND dialog) {
  browser.entries.clear();
  std::vector<Entry> folders;
  std::vector<Entry> files;
  const bool hidden = (browser.request->Flags & OFN_FORCESHOWHIDDEN) != 0;
  const std::vector<std::string>& patterns = CurrentPatterns(browser, dialog);
  std::error_code error;
  // With an error code, a folder that cannot be opened gives an empty iteration instead of an
  // exception at this point.
  for (const fs::directory_entry& item : fs::directory_iterator(browser.folder, error)) {
    const std::string name = item.path().filename().string();
    if (!hidden && name.front() == '.') continue;
    std::error_code kind;
    // Folders are listed whatever the pattern, or a filter such as "*.txt" would leave no way to
    // move into them.
    if (item.is_directory(kind)) {
      folders.push_back({base::FromUtf8(name), true});
      continue;
    }
    const bool matches = std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
      // "*.*" stands for every file. fnmatch alone would take the dot literally and leave out a
      // name such as "Makefile".
      return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0 || pattern == "*.*";
    });
    if (matches) files.push_back({base::FromUtf8(name), false});
  }
  const auto byName = [](const Entry& a, const Entry& b) { return CompareNoCase(a.name, b.name) < 0; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  // The root folder has nothing above it, so it gets no ".." row.
  if (browser.folder.has_parent_path() && browser.folder != browser.folder.root_path())
    browser.entries.push_back({u"..", true});
  browser.entries.insert(browser.entries.end(), folders.begin(), folders.end());
  browser.entries.insert(browser.entries.end(), files.begin(), files.end());
  SendDlgItemMessageW(dialog, kFiles, LB_RESETCONTENT, 0, 0);
  for (const Entry& entry : browser.entries) {
    // The slash marks a folder on screen only. `entry.name` stays without it, because Accept joins
    // that name to the path.
    const std::u16string shown = entry.folder && entry.name != u".." ? entry.name + u"/" : entry.name;
    SendDlgItemMessageW(dialog, kFiles, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
  }
  SetDlgItemTextW(dialog, kFolder, base::FromUtf8(browser.folder.string()).c_str());
}

void Open(Browser& browser, HWND dialog, const fs::path& folder) {
  // Resolves the ".." row too: from "/a/b" the joined path "/a/b/.." becomes "/a", so the path
  // does not grow with each step up.
  browser.folder = fs::weakly_canonical(folder);
  browser.typedPatterns.clear();
  Fill(browser, dialog);
}

std::u16string Typed(HWND dialog) {
  char16_t text[MAX_PATH * 4] = {};
  GetDlgItemTextW(dialog, kName, text, static_cast<int>(std::size(text)));
  return text;
}

std::u16string Caption(const Browser& browser) {
  if (browser.request->lpstrTitle != nullptr) return browser.request->lpstrTitle;
  return browser.save ? u"Save As" : u"Open";
}

// Any answer but Yes counts as a refusal.
bool Ask(HWND dialog, const Browser& browser, const std::u16string& text, UINT type) {
  return MessageBoxW(dialog, text.c_str(), Caption(browser).c_str(), type) == IDYES;
}

// Hands the chosen path back in the caller's record; false when it does not fit.
bool Deliver(Browser& browser, const fs::path& chosen) {
  OPENFILENAMEW& request = *browser.request;
  const std::u16string path = base::FromUtf8(chosen.string());
  // The terminating null needs a place as well: the path "/tmp/a" has 6 units and fits only when
  // nMaxFile is at least 7.
  if (path.size() + 1 > request.nMaxFile) {
    lastError = FNERR_BUFFERTOOSMALL;
    // The first two characters tell how many the full path needs.
    if (request.nMaxFile >= 2) request.lpstrFile[0] = static_cast<char16_t>(path.size() + 1);
    return false;
  }
  std::copy(path.begin(), path.end(), request.lpstrFile);
  request.lpstrFile[path.size()] = 0;
  const size_t slash = path.rfind(u'/');
  const size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind(u'.');
  request.nFileOffset = static_cast<WORD>(nameStart);
  // A dot counts only behind the first character of the file name. "/d/a.txt" gives name offset 3
  // and extension offset 5. "/d.x/notes" has its last dot in the folder, so the extension offset
  // is the path's length, 10, where the null stands.
  request.nFileExtension = static_cast<WORD>(dot != std::u16string::npos && dot > nameStart ? dot + 1 : path.size());
  if (request.lpstrFileTitle != nullptr && request.nMaxFileTitle > 0) {
    const std::u16string title = path.substr(nameStart);
    // A title too long for its buffer is cut to fit, whereas a path too long for its buffer fails
    // the call.
    const size_t count = std::min<size_t>(title.size(), request.nMaxFileTitle - 1);
    std::copy_n(title.begin(), count, request.lpstrFileTitle);
    request.lpstrFileTitle[count] = 0;
  }
  if (request.lpstrDefExt != nullptr && dot != std::u16string::npos && dot > nameStart &&
      CompareNoCase(path.substr(dot + 1), request.lpstrDefExt) != 0)
    request.Flags |= OFN_EXTENSIONDIFFERENT;
  return true;
}

// OK, Enter or a double click: into a folder, a typed pattern, or the file.
void Accept(Browser& browser, HWND dialog) {
  const auto chosen = static_cast<int>(SendDlgItemMessageW(dialog, kFiles, LB_GETCURSEL, 0, 0));
  std::u16string typed = Typed(dialog);
  // With an empty name box the selected row decides. BrowserProc empties the box on purpose to
  // open a folder through this branch.
  if (typed.empty()) {
    if (chosen >= 0 && browser.entries[static_cast<size_t>(chosen)].folder)
      Open(browser, dialog, browser.folder / base::ToUtf8(browser.entries[static_cast<size_t>(chosen)].name));
    else
      MessageBeep(0);
    return;
  }
  const std::string name = base::ToUtf8(typed);
  if (name.find_first_of("*?") != std::string::npos) {
    browser.typedPatterns = {name};
    Fill(browser, dialog);
    return;
  }
  // A relative name is taken from the folder on show, not from the process's current directory.
  fs::path path = fs::path(name).is_absolute() ? fs::path(name) : browser.folder / name;
  std::error_code error;
  if (fs::is_directory(path, error)) {
    Open(browser, dialog, path);
    SetDlgItemTextW(dialog, kName, u"");
    return;
  }
  const OPENFILENAMEW& request = *browser.request;
  // Runs before the existence checks, so that they and the overwrite question see the final name:
  // "report" with the default extension "txt" is tested as "report.txt".
  if (browser.save && !path.has_extension() && request.lpstrDefExt != nullptr && *request.lpstrDefExt != 0)
    path += "." + base::ToUtf8(request.lpstrDefExt);
  const std::u16string shown = base::FromUtf8(path.filename().string());
  // Either flag demands an existing folder, so a missing folder is reported before a missing file.
  if ((request.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) != 0 && !fs::is_directory(path.parent_path(), error)) {
    MessageBoxW(dialog, (base::FromUtf8(path.string()) + u"\nPath does not exist.\nCheck the path and try again.").c_str(),
                Caption(browser).c_str(), MB_OK | MB_ICONWARNING);
    return;
  }
  const bool exists = fs::exists(path, error);
  if (!browser.save && (request.Flags & OFN_FILEMUSTEXIST) != 0 && !exists) {
    MessageBoxW(dialog, (shown + u"\nFile not found.\nCheck the file name and try again.").c_str(),
                Caption(browser).c_str(), MB_OK | MB_ICONWARNING);
    return;
  }
  // Refusing returns without EndDialog, so the dialog stays open for another name.
  if (browser.save && exists && (request.Flags & OFN_OVERWRITEPROMPT) != 0 &&
      !Ask(dialog, browser, shown + u" already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING))
    return;
  if (!browser.save && !exists && (request.Flags & OFN_CREATEPROMPT) != 0 &&
      !Ask(dialog, browser, shown + u"\nThis file does not exist.\nDo you want to create it?", MB_YESNO | MB_ICONQUESTION))
    return;
  const auto filter = static_cast<int>(SendDlgItemMessageW(dialog, kType, CB_GETCURSEL, 0, 0));
  // The caller's filter index counts from 1: row 0 is stored as 1, and no selection (-1) as 0.
  browser.request->nFilterIndex = static_cast<DWORD>(filter + 1);
  // IDABORT makes Browse return FALSE, with the error that Deliver has already stored.
  EndDialog(dialog, Deliver(browser, path) ? IDOK : IDABORT);
}

INT_PTR CALLBACK BrowserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto& browser = *reinterpret_cast<Browser*>(lParam);
    for (const Filter& filter : browser.filters)
      SendDlgItemMessageW(dialog, kType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter.description.c_str()));
    const DWORD index = browser.request->nFilterIndex;
    // An index outside 1 to the number of filters selects the first one. The selection has to be
    // made before Fill, which reads it to choose its patterns.
    SendDlgItemMessageW(dialog, kType, CB_SETCURSEL, index >= 1 && index <= browser.filters.size() ? index - 1 : 0, 0);
    Fill(browser, dialog);
    return TRUE;
  }
  auto* browser = reinterpret_cast<Browser*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // Messages that arrive before WM_INITDIALOG find no pointer stored yet and are left to the
  // dialog's default handling.
  if (browser == nullptr || message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == IDOK) {
    // Enter on a folder in the list opens it.
    const auto chosen = static_cast<int>(SendDlgItemMessageW(dialog, kFiles, LB_GETCURSEL, 0, 0));
    if (GetFocus() == GetDlgItem(dialog, kFiles) && chosen >= 0 && browser->entries[static_cast<size_t>(chosen)].folder) {
      // A file selected earlier may have left its name in the box, and Accept would take that
      // instead of the folder.
      SetDlgItemTextW(dialog, kName, u"");
      Accept(*browser, dialog);
      return TRUE;
    }
    Accept(*browser, dialog);
  } else if (id == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
  } else if (id == kFiles && code == LBN_SELCHANGE) {
    const auto chosen = static_cast<int>(SendDlgItemMessageW(dialog, kFiles, LB_GETCURSEL, 0, 0));
    if (chosen >= 0 && !browser->entries[static_cast<size_t>(chosen)].folder)
      SetDlgItemTextW(dialog, kName, browser->entries[static_cast<size_t>(chosen)].name.c_str());
  } else if (id == kFiles && code == LBN_DBLCLK) {
    const auto chosen = static_cast<int>(SendDlgItemMessageW(dialog, kFiles, LB_GETCURSEL, 0, 0));
    // For a folder, a leftover file name is cleared as above. For a file, the name is already in
    // the box from the selection change.
    if (chosen >= 0 && browser->entries[static_cast<size_t>(chosen)].folder) SetDlgItemTextW(dialog, kName, u"");
    Accept(*browser, dialog);
  } else if (id == kType && code == CBN_SELCHANGE) {
    // Otherwise CurrentPatterns would go on returning the typed pattern and the new choice would
    // have no effect.
    browser->typedPatterns.clear();
    Fill(*browser, dialog);
  }
  return TRUE;
}

DialogItemTemplate Item(const char16_t* className, const std::u16string& text, int id, DWORD style, short x, short y,
                        short cx, short cy) {
  DialogItemTemplate item;
  item.windowClass.name = className;
  item.text.name = text;
  item.id = static_cast<DWORD>(id);
  item.style = WS_CHILD | WS_VISIBLE | style;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  return item;
}

BOOL Browse(LPOPENFILENAMEW request, bool save) {
  lastError = 0;
  // The size is compared with the offset of pvReserved, so the shorter form of the record, which
  // ends before that field, is accepted too.
  if (request == nullptr || request->lStructSize < offsetof(OPENFILENAMEW, pvReserved)) {
    lastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (request->lpstrFile == nullptr || request->nMaxFile == 0) {
    lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  if (request->hwndOwner != nullptr && !IsWindow(request->hwndOwner)) {
    lastError = CDERR_DIALOGFAILURE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Browser browser{request, save, {}, FiltersOf(request->lpstrFilter), {}, {}};
  std::error_code error;
  const std::string given = base::ToUtf8(std::u16string_view(request->lpstrFile));
  // The start folder is the caller's initial directory, else the folder of the path given in
  // lpstrFile, else the current directory. One that is not a folder also falls back to the current
  // directory. For "/tmp/a.txt" with no initial directory, the dialog starts in "/tmp" with
  // "a.txt" in the name box.
  fs::path start = request->lpstrInitialDir != nullptr ? fs::path(base::ToUtf8(request->lpstrInitialDir)) : fs::path();
  std::u16string name;
  if (!given.empty()) {
    const fs::path file(given);
    if (start.empty() && file.has_parent_path() && fs::is_directory(file.parent_path(), error)) start = file.parent_path();
    name = base::FromUtf8(file.filename().string());
  }
  if (start.empty() || !fs::is_directory(start, error)) start = fs::current_path(error);
  browser.folder = fs::weakly_canonical(start, error);

  const std::u16string action = save ? u"&Save" : u"&Open";
  DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  dialog.cx = 280;
  dialog.cy = 200;
  dialog.caption = Caption(browser);
  // The order matters: it is the tab order, and the '&' letter of a label moves the focus to the
  // control that follows it.
  dialog.items = {
      Item(u"Static", u"Look &in:", -1, SS_LEFT, 7, 9, 50, 8),
      Item(u"Edit", u"", kFolder, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, 60, 7, 213, 12),
      Item(u"ListBox", u"", kFiles, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 7, 24, 266, 110),
      Item(u"Static", u"File &name:", -1, SS_LEFT, 7, 142, 50, 8),
      Item(u"Edit", name, kName, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 140, 156, 12),
      Item(u"Static", u"Files of &type:", -1, SS_LEFT, 7, 160, 50, 8),
      Item(u"ComboBox", u"", kType, CBS_DROPDOWNLIST | WS_TABSTOP, 60, 158, 156, 60),
      Item(u"Button", action, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 222, 139, 50, 14),
      Item(u"Button", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 222, 157, 50, 14),
  };
  // The caller may pass a child control, but it is the top-level window above it that has to own
  // the dialog.
  const HWND owner = request->hwndOwner != nullptr ? GetAncestor(request->hwndOwner, GA_ROOT) : nullptr;
  const HWND window = CreateDialogFromTemplate(request->hInstance, dialog, owner, BrowserProc, reinterpret_cast<LPARAM>(&browser));
  if (window == nullptr) {
    lastError = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  const INT_PTR result = RunModal(window, owner);
  if (result == -1) lastError = CDERR_DIALOGFAILURE;
  return result == IDOK ? TRUE : FALSE;
}

}  // namespace

}  // namespace qvx::user

extern "C" {

BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW lpofn) { return qvx::user::Browse(lpofn, false); }
BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW lpofn) { return qvx::user::Browse(lpofn, true); }
// Reports on the latest dialog call in the process and does not reset the value.
DWORD WINAPI CommDlgExtendedError() { return qvx::user::lastError; }

}  // extern "C"
