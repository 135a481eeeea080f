/*
 * Fills the About page at WM_INITDIALOG: first the list of driver files with their versions, then
 * the model and version lines. The files come from the driver's level 3 record and are visited in
 * a fixed order, a repeated name being skipped; each version text comes from the file's own
 * version resource. The model name comes from the core driver's helper and is set into a format
 * string from the resources. What cannot be had is left out, and the other parts are still filled.
 */
#include "about_page.h"

#include <commctrl.h>
#include <prsht.h>
#include <winspool.h>
#include <winver.h>

#include <memory>
#include <new>
#include <string_view>

#include "dialog_items.h"
#include "panelkit_ids.h"
#include "sheet_pages.h"

namespace panelkit {

namespace {

constexpr int kTextCharacters = 2048;
constexpr WCHAR kPluginVersion[] = u"3.0";
// The list's width less what its border and scroll bar take.
constexpr int kColumnAllowance = 25;

std::unique_ptr<BYTE[]> Allocate(size_t bytes) { return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[bytes]); }

void InsertColumn(HWND list, int index, UINT textId, int width) {
  WCHAR text[kTextCharacters];
  LoadText(textId, text, kTextCharacters);
  LVCOLUMNW column{};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  column.fmt = LVCFMT_LEFT;
  column.cx = width;
  column.pszText = text;
  column.iSubItem = index;
  SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
}

// The result points into path and lives only as long as it does: C:\dir\a.dll gives a.dll, and a
// path without a separator comes back whole.
const WCHAR* FileName(const WCHAR* path) {
  const std::u16string_view text(path);
  const size_t slash = text.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path + slash + 1;
}

// Calls visit with each of the driver's files in its order: config file, driver file, then each
// dependent file.
template <typename Visit>
void VisitDriverFiles(const DRIVER_INFO_3W& info, Visit visit) {
  if (info.pConfigFile != nullptr) visit(info.pConfigFile);
  if (info.pDriverPath != nullptr) visit(info.pDriverPath);
  for (const WCHAR* file = info.pDependentFiles; file != nullptr && *file != 0;
       file += std::char_traits<WCHAR>::length(file) + 1)
    visit(file);
}

// Whether the file at path was named before it: one module can serve the driver in two roles
// (both sides of the core driver), and it is one file, listed once.
bool NamedEarlier(const DRIVER_INFO_3W& info, const WCHAR* path) {
  bool reached = false, earlier = false;
  VisitDriverFiles(info, [&](const WCHAR* file) {
    // The place in the walk is told by address, so path must be a pointer that VisitDriverFiles
    // handed out for this same info. Only names before it are compared as text: with config file
    // A, driver file B and dependent files A and C, the second A finds the first.
    if (file == path) reached = true;
    else if (!reached && std::u16string_view(file) == path) earlier = true;
  });
  return earlier;
}

}  // namespace

void FillAboutText(HWND page, IPrintCoreUI2* coreUi, POEMUIOBJ poemuiobj) {
  const HWND model = GetDlgItem(page, IDC_ABOUT_MODEL);
  const HWND version = GetDlgItem(page, IDC_ABOUT_VERSION);
  std::unique_ptr<WCHAR[]> format(new (std::nothrow) WCHAR[kTextCharacters]);
  std::unique_ptr<WCHAR[]> line(new (std::nothrow) WCHAR[kTextCharacters]);
  if (model == nullptr || version == nullptr || format == nullptr || line == nullptr) return;

  DWORD type = 0, needed = 0;
  if (coreUi != nullptr && poemuiobj != nullptr) {
    coreUi->GetGlobalAttribute(poemuiobj, 0, "NickName", &type, nullptr, 0, &needed);
    std::unique_ptr<BYTE[]> nickName = needed != 0 ? Allocate(needed + sizeof(WCHAR)) : nullptr;
    if (nickName != nullptr &&
        SUCCEEDED(coreUi->GetGlobalAttribute(poemuiobj, 0, "NickName", &type, nickName.get(), needed, &needed))) {
      std::u16string wide;
      if (type == kADT_UNICODE) {
        const auto* text = reinterpret_cast<const WCHAR*>(nickName.get());
        // Ends at a terminator or at the end of the reported bytes, whichever comes first, so an
        // unterminated name is not overrun.
        for (size_t i = 0; i < needed / sizeof(WCHAR) && text[i] != 0; ++i) wide += text[i];
      } else {
        // 8-bit text of the description (Latin-1), one code unit per byte.
        for (const BYTE* c = nickName.get(); c < nickName.get() + needed && *c != 0; ++c) wide += static_cast<char16_t>(*c);
      }
      LoadText(IDS_ABOUT_MODEL, format.get(), kTextCharacters);
      // wsprintfW writes at most 1024 characters, so a long name is cut well before the end of
      // line.
      wsprintfW(line.get(), format.get(), wide.c_str());
      SetWindowTextW(model, line.get());
    }
  }
  // The version needs no helper, so this line is set even when the model line was left alone.
  LoadText(IDS_ABOUT_VERSION, format.get(), kTextCharacters);
  wsprintfW(line.get(), format.get(), kPluginVersion);
  SetWindowTextW(version, line.get());
}

void FillFileVersions(HWND page, HANDLE printer) {
  const HWND list = GetDlgItem(page, IDC_ABOUT_FILES);
  RECT rect{};
  if (list == nullptr || !GetWindowRect(list, &rect)) return;
  const int usable = static_cast<int>(rect.right - rect.left) - kColumnAllowance;
  // The second column takes what the rounded third leaves, so both add up: a list 326 wide has 301
  // usable, split into 100 and 201.
  InsertColumn(list, 0, IDS_COLUMN_FILE, usable / 3);
  InsertColumn(list, 1, IDS_COLUMN_VERSION, usable - usable / 3);

  DWORD needed = 0;
  // The columns are already in place, so without a printer the list keeps its headings and has no
  // rows.
  if (printer == nullptr) return;
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  std::unique_ptr<BYTE[]> data = needed != 0 ? Allocate(needed) : nullptr;
  if (data == nullptr || !GetPrinterDriverW(printer, nullptr, 3, data.get(), needed, &needed)) return;
  const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(data.get());
  int row = 0;
  VisitDriverFiles(*info, [&](const WCHAR* path) {
    if (!NamedEarlier(*info, path) && AddFileVersionRow(path, list, row)) ++row;
  });
}

BOOL AddFileVersionRow(const WCHAR* path, HWND list, int row) {
  if (path == nullptr || list == nullptr) return FALSE;
  WCHAR none[kTextCharacters];
  const WCHAR* version = nullptr;
  // version may point into this block, so it is declared out here to last until the row has been
  // filled.
  std::unique_ptr<BYTE[]> resource;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  if (size == 0) {
    LoadText(IDS_FILE_VERSION_NONE, none, kTextCharacters);
    version = none;
  } else if ((resource = Allocate(size)) != nullptr && GetFileVersionInfoW(path, 0, size, resource.get())) {
    const WORD* translation = nullptr;
    UINT length = 0;
    if (VerQueryValueW(resource.get(), u"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(const_cast<WORD**>(&translation)),
                       &length) &&
        translation != nullptr && length >= 2 * sizeof(WORD)) {
      WCHAR block[64];
      // The text sits under the first language and code page pair as eight hex digits: 0x0409 and
      // 0x04B0 give 040904b0.
      wsprintfW(block, u"\\StringFileInfo\\%08lx\\FileVersion", (DWORD{translation[0]} << 16) | translation[1]);
      WCHAR* text = nullptr;
      if (VerQueryValueW(resource.get(), block, reinterpret_cast<LPVOID*>(&text), &length) && text != nullptr)
        version = text;
    }
  }
  // The resource could not be read or holds no version text. The answer is still nonzero, since
  // zero is kept for an absent input.
  if (version == nullptr) return TRUE;
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.pszText = const_cast<WCHAR*>(FileName(path));
  // The index the list returns can differ from row, because the caller also counts files that got
  // no row; the list appends an item whose index lies past its end. The version must go to the
  // returned index.
  const LRESULT index = SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  if (index < 0) return TRUE;
  LVITEMW sub{};
  sub.iSubItem = 1;
  sub.pszText = const_cast<WCHAR*>(version);
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&sub));
  return TRUE;
}

INT_PTR CALLBACK AboutPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const SheetContext* context = KeepPageContext(page, lParam);
    // Without a context there is nothing to fill from, but the page still opens.
    if (context == nullptr) return TRUE;
    const POEMUIPSPARAM params = context->sheetParams;
    FillFileVersions(page, params != nullptr ? params->hPrinter : nullptr);
    FillAboutText(page, context->coreUi, params != nullptr ? params->poemuiobj : nullptr);
    return TRUE;
  }
  if (message != WM_NOTIFY) return FALSE;
  const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
  // Leaving the page gives the sheet back the context-help button that HandleCommonNotification
  // removes on PSN_SETACTIVE.
  if (code == PSN_KILLACTIVE)
    SetContextHelpButton(page, true);
  else
    HandleCommonNotification(page, code);
  // A dialog procedure passes its WM_NOTIFY result through DWLP_MSGRESULT and returns TRUE to say
  // it is set; 0 lets the page be entered and left.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
  return TRUE;
}

}  // namespace panelkit
