/*
 * Starts a second process for the prompt, and builds the dialog from its template either to show
 * it or only to read its words. LaunchManualDuplexPrompt passes rundll32 this module's own path
 * and the entry point CreateManualDuplexDlg, then returns at once. ShowManualDuplexPrompt runs the
 * dialog modally when the system has a monitor; otherwise WritePromptText creates it just long
 * enough to copy its texts to standard error. ManualDuplexDialogProc serves the dialog in both
 * cases.
 */
#include "manual_duplex.h"

#include <winbase.h>
#include <winspool.h>

#include <cstdio>
#include <string>

#include "module_state.h"
#include "panelkit_ids.h"

namespace panelkit {

namespace {

constexpr DWORD kDriverDirectoryBytes = 520;
// The fixed part of the command takes 33 characters and the path at most 259, so with the
// terminator 293 of the 324 are used.
constexpr int kCommandCharacters = MAX_PATH + 64;
constexpr int kTextCharacters = 1024;

std::string Utf8(const WCHAR* text) {
  std::string out;
  for (; *text != 0; ++text) {
    char32_t c = *text;
    // Joins a surrogate pair and steps past its second half: D83D DE00 gives 0x10000 + 0xF400 +
    // 0x200 = 0x1F600, written as the four bytes F0 9F 98 80.
    if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) c = 0x10000 + ((c - 0xD800) << 10) + (*++text - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The prompt's title and its texts, in template order, one line each: the same words the dialog
// shows, for a process nobody can see.
void WritePromptText() {
  const HWND dialog = CreateDialogParamW(ModuleInstance(), MAKEINTRESOURCEW(IDD_MANUAL_DUPLEX), nullptr,
                                         ManualDuplexDialogProc, 0);
  if (dialog == nullptr) return;
  WCHAR text[kTextCharacters];
  std::string lines;
  if (GetWindowTextW(dialog, text, kTextCharacters) > 0) lines += Utf8(text) + ": ";
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    // The OK button's label is left out, as are controls without text, so neither adds a line.
    if (GetDlgCtrlID(child) == IDOK || GetWindowTextW(child, text, kTextCharacters) <= 0) continue;
    lines += Utf8(text) + "\n";
  }
  // The dialog is modeless here, so it is destroyed directly; EndDialog is for modal ones.
  DestroyWindow(dialog);
  std::fputs(lines.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

void LaunchManualDuplexPrompt() {
  WCHAR module[MAX_PATH];
  const DWORD length = GetModuleFileNameW(ModuleInstance(), module, MAX_PATH);
  // A length of MAX_PATH means that the path was cut off, and rundll32 could not load the module
  // from it.
  if (length == 0 || length >= MAX_PATH) return;
  BYTE directory[kDriverDirectoryBytes] = {};
  DWORD needed = 0;
  const bool haveDirectory = GetPrinterDriverDirectoryW(nullptr, nullptr, 1, directory, sizeof(directory), &needed);
  WCHAR command[kCommandCharacters];
  // The path is quoted: the driver's folder is named after its model, which holds blanks.
  wsprintfW(command, u"rundll32 \"%s\",CreateManualDuplexDlg", module);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK;
  startup.wShowWindow = SW_SHOW;
  startup.dwX = startup.dwY = startup.dwXSize = startup.dwYSize = static_cast<DWORD>(CW_USEDEFAULT);
  PROCESS_INFORMATION process{};
  // Without the driver directory the new process inherits this one's current directory.
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                      haveDirectory ? reinterpret_cast<LPCWSTR>(directory) : nullptr, &startup, &process))
    return;
  // Nobody waits for the prompt.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

INT_PTR ShowManualDuplexPrompt(HWND owner) {
  // With no monitor the modal loop would wait for a click that cannot come.
  if (GetSystemMetrics(SM_CMONITORS) == 0) {
    WritePromptText();
    return IDOK;
  }
  return DialogBoxParamW(ModuleInstance(), MAKEINTRESOURCEW(IDD_MANUAL_DUPLEX), owner, ManualDuplexDialogProc, 0);
}

INT_PTR CALLBACK ManualDuplexDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  // Only OK ends the dialog; a cancel command, such as Escape sends, is left unhandled and the
  // prompt stays up.
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  return FALSE;
}

}  // namespace panelkit
