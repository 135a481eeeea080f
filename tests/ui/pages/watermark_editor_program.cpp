// A program for the browser tests: opens the watermark editor for a printer as the Watermark page
// does, for Add, or for Edit with a stored watermark's name, and prints how it ended, one line:
//   result=1 name=Internal
#include <windows.h>
#include <winspool.h>
#include <winuser.h>

#include <cstdio>
#include <memory>
#include <string>

#include "devmode_defaults.h"
#include "module_state.h"
#include "panelkit_ids.h"
#include "sheet_context.h"
#include "watermark_edit_dialog.h"
#include "watermark_store.h"

namespace {

// Turns each byte into one character. The cast to unsigned matters where `char` is signed: the
// byte 0xE9 becomes U+00E9 and not 0xFFE9.
std::u16string Wide(const char* text) {
  std::u16string wide;
  for (; *text != 0; ++text) wide.push_back(static_cast<unsigned char>(*text));
  return wide;
}

// Characters from 0x80 up become "?", so the result line stays plain ASCII.
std::string Narrow(const WCHAR* text) {
  std::string out;
  for (; *text != 0; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

}  // namespace

// Exits with 2 for a missing argument, 1 when the module or the printer cannot be opened, and 0
// once the dialog has returned, whatever its result. A caller has to read the printed line to tell
// OK from Cancel.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: watermark_editor_program PRINTER [NAME]\n");
    return 2;
  }
  // The dialog template is loaded from this module, so it stays loaded until the dialog has ended.
  const HMODULE module = LoadLibraryW(Wide(PANELKIT_PATH).c_str());
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %s\n", PANELKIT_PATH);
    return 1;
  }
  panelkit::SetModuleInstance(module);
  std::u16string printerName = Wide(argv[1]);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printerName.data(), &printer, nullptr)) {
    std::fprintf(stderr, "cannot open the printer %s\n", argv[1]);
    return 1;
  }
  PluginDevmode job{};
  SetDevmodeDefaults(&job);
  DEVMODEW devmode{};
  devmode.dmSize = sizeof devmode;
  OEMUIPSPARAM params{};
  params.cbSize = sizeof params;
  params.hPrinter = printer;
  params.pPrinterName = printerName.data();
  params.pOEMDM = &job;
  params.pPublicDM = &devmode;
  auto context = std::make_unique<panelkit::SheetContext>();
  context->sheetParams = &params;
  SetWatermarkDefaults(&context->watermarkEdit);
  // Without a second argument the editor opens for Add.
  context->watermarkEditIsNew = argc < 3 ? 1 : 0;
  if (argc >= 3) {
    Wide(argv[2]).copy(context->watermarkEditOldName, 127);
    panelkit::ReadWatermark(printer, context->watermarkEditOldName, &context->watermarkEdit);
  }
  // OK gives 1 and Cancel 2; a dialog that could not be created gives -1, which is printed in the
  // same way.
  const INT_PTR result = DialogBoxParamW(module, MAKEINTRESOURCEW(IDD_WATERMARK_EDIT), nullptr,
                                         panelkit::WatermarkEditDlgProc, reinterpret_cast<LPARAM>(context.get()));
  std::printf("result=%d name=%s\n", static_cast<int>(result), Narrow(context->watermarkEdit.name).c_str());
  ClosePrinter(printer);
  FreeLibrary(module);
  return 0;
}
