// A driver UI module for the event tests. Each event leaves a value below HKEY_CURRENT_USER
// "Software\SpoolerProbe" (so the test sees whose hive the event ran with); a printer's
// initialisation also sets the printer's print processor, calling back into the spooler as a
// real driver does.
#include <string>

#include "winddiui.h"
#include "winreg.h"
#include "winspool.h"

namespace {

void Record(const std::u16string& name, const std::u16string& text) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\SpoolerProbe", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 DWORD((text.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
}

}  // namespace

extern "C" BOOL WINAPI DrvDriverEvent(DWORD dwDriverEvent, DWORD dwLevel, LPBYTE pDriverInfo, LPARAM) {
  const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(pDriverInfo);
  if (dwLevel != 3 || info == nullptr) return FALSE;
  std::u16string dependents;
  for (LPCWSTR file = info->pDependentFiles; *file != u'\0'; file += std::u16string(file).size() + 1)
    dependents += std::u16string(file) + u";";
  Record(u"DriverEvent" + std::u16string(1, char16_t(u'0' + dwDriverEvent)),
         std::u16string(info->pName) + u"|" + info->pDataFile + u"|" + dependents);
  return TRUE;
}

extern "C" BOOL WINAPI DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD, LPARAM) {
  Record(u"PrinterEvent" + std::u16string(1, char16_t(u'0' + DriverEvent)), pPrinterName);
  if (DriverEvent != PRINTER_EVENT_INITIALIZE) return TRUE;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(pPrinterName, &printer, &defaults)) return FALSE;
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::string buffer(needed, '\0');
  if (GetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed)) {
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    std::u16string processor = u"ProbeProcessor";
    info->pPrintProcessor = processor.data();
    SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(info), 0);
  }
  ClosePrinter(printer);
  return TRUE;
}
