// The sheet benchmark's program: a small "Sheet benchmark" window whose "&Open" button opens the
// printing preferences of the printer named on the command line, as a printing program does
// (DocumentPropertiesW with DM_IN_PROMPT). Each opening runs the whole path: the driver's files,
// both plug-ins, the core driver's items, Panelkit's pages and the sheet's modal loop.
#include <windows.h>
#include <winspool.h>
#include <winuser.h>

#include <string>
#include <vector>

#include <qvx_platform.h>

#include "launcher_window.h"

namespace {

struct Printer {
  std::u16string name;
  HANDLE handle = nullptr;
};

void ShowPreferences(HWND owner, Printer& printer) {
  LPWSTR name = printer.name.data();
  const LONG size = DocumentPropertiesW(owner, printer.handle, name, nullptr, nullptr, 0);
  if (size <= 0) return;
  std::vector<BYTE> devmode(static_cast<size_t>(size));
  DocumentPropertiesW(owner, printer.handle, name, reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr,
                      DM_IN_PROMPT | DM_OUT_BUFFER);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Printer printer{QvxFromUtf8(argv[1])};
  if (!OpenPrinterW(printer.name.data(), &printer.handle, nullptr)) return 1;
  RunLauncher(u"Sheet benchmark", [&printer](HWND owner) { ShowPreferences(owner, printer); });
  ClosePrinter(printer.handle);
  return 0;
}
