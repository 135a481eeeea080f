// Panelkit's watermark store over a library holding values of any type, size and name in an
// installed printer's "Watermarks" key, as another program or a hand-edited registry may leave
// it: the library is enumerated and counted, every value is read as a record, and every record
// read is drawn into a preview box.
//
// Input: values, each one byte of type, one byte of name length N, N little-endian UTF-16 units of
// name, a little-endian 16-bit size S and S bytes of data (cut to what the input holds).
#include <qvx_platform.h>
#include <stdlib.h>
#include <unistd.h>
#include <winreg.h>
#include <winspool.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver_settings_key.h"
#include "panelkit_module.h"
#include "watermark_drawing.h"
#include "watermark_store.h"

namespace {

constexpr BYTE kUntouched = 0xA5;

HANDLE g_printer = nullptr;
std::filesystem::path g_root;

void Check(bool condition, int line = __builtin_LINE()) {
  if (condition) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}

void RemoveRoot() {
  if (g_printer != nullptr) ClosePrinter(g_printer);
  std::error_code ignored;
  std::filesystem::remove_all(g_root, ignored);
}

// A state root of the fuzzer's own, with the demo printer on Panelkit from the build.
int InstallPrinter() {
  char folder[] = "/tmp/qvx-fuzz-watermarks-XXXXXX";
  Check(::mkdtemp(folder) != nullptr);
  g_root = folder;
  ::setenv("QVX_ROOT", folder, 1);
  std::atexit(RemoveRoot);
  UsePanelkitModule();
  const std::filesystem::path modules = g_root / "modules";
  std::filesystem::create_directories(modules);
  std::filesystem::copy_file(PANELKIT_PATH, modules / "panelkit.so");
  std::ofstream(modules / "jobscribe.so") << "";
  const QvxDriverPackage package =
      QvxInstallDriverPackage(std::filesystem::path(PRINTERS_DIR) / "quorvex-demo.ppd", modules);
  Check(package.installed);
  std::u16string name = u"Fuzz", driver = package.driverName, port = u"file:" + (g_root / "out.prn").u16string();
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pDriverName = driver.data();
  info.pPortName = port.data();
  g_printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  Check(g_printer != nullptr);
  return 0;
}

// An empty library in place of the last input's.
HKEY FreshLibrary() {
  if (HKEY driverKey = panelkit::OpenDriverKeyForWrite(g_printer)) {
    RegDeleteKeyW(driverKey, panelkit::kWatermarksKeyName);
    RegCloseKey(driverKey);
  }
  HKEY key = panelkit::CreateWatermarksKey(g_printer);
  Check(key != nullptr);
  return key;
}

void StoreValues(HKEY key, const uint8_t* data, size_t size) {
  size_t at = 0;
  while (at + 2 <= size) {
    const DWORD type = data[at];
    const size_t units = data[at + 1];
    at += 2;
    std::u16string name;
    for (size_t i = 0; i < units && at + 1 < size; ++i, at += 2)
      name.push_back(static_cast<char16_t>(data[at] | (data[at + 1] << 8)));
    size_t length = at + 1 < size ? size_t(data[at] | (data[at + 1] << 8)) : 0;
    at = std::min(size, at + 2);
    length = std::min(length, size - at);
    RegSetValueExW(key, name.c_str(), 0, type, data + at, static_cast<DWORD>(length));
    at += length;
  }
}

// Every record the store reads is one a preview can draw.
void DrawRecord(const WatermarkSpec& record) {
  const HDC hdc = QvxCreateRasterDc(34, 44, 96);
  Check(hdc != nullptr);
  const HWND window = QvxCreateRectWindow(RECT{0, 0, 36, 46}, 1);
  panelkit::DrawWatermarkPreview(hdc, window, &record, g_printer);
  QvxDestroyRectWindow(window);
  DeleteDC(hdc);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return InstallPrinter(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HKEY written = FreshLibrary();
  StoreValues(written, data, size);
  RegCloseKey(written);
  HKEY key = panelkit::OpenWatermarksKeyForRead(g_printer);
  Check(key != nullptr);
  DWORD values = 0, longestName = 0;
  Check(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, &longestName, nullptr,
                         nullptr, nullptr) == ERROR_SUCCESS);
  Check(panelkit::CountWatermarks(g_printer) == values);
  panelkit::ReadWatermarkCounter(g_printer);

  std::vector<WCHAR> name(longestName + 1);
  for (DWORD index = 0; index < values; ++index) {
    DWORD length = longestName + 1;
    Check(RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS);
    WatermarkSpec record;
    std::memset(&record, kUntouched, sizeof record);
    if (panelkit::ReadWatermark(g_printer, name.data(), &record)) {
      Check(panelkit::WatermarkExists(g_printer, name.data()));
      DrawRecord(record);
    } else {
      const auto* bytes = reinterpret_cast<const BYTE*>(&record);
      for (size_t i = 0; i < sizeof record; ++i) Check(bytes[i] == kUntouched);
    }
  }
  RegCloseKey(key);
  return 0;
}
