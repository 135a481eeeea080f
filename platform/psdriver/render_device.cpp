/*
 * Gathers all that a PostScript device needs into one PsDeviceConfig and hands it to
 * PsDevice::Enable. Driver files come first, since they name the description that the features and
 * the job setup are built from.
 */
#include "psdriver/render_device.h"

#include <winbase.h>
#include <winerror.h>
#include <winspool.h>

#include "base/state_root.h"
#include "base/unicode.h"
#include "base/windows_1252.h"
#include "psdriver/ppd_features.h"

namespace qvx::psdriver {

std::unique_ptr<PsDevice> EnablePrinterDevice(HANDLE printer, std::u16string printerName, const DEVMODEW& devmode) {
  const std::optional<DriverFiles> files = QueryDriverFiles(printer);
  if (!files) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  std::shared_ptr<const PpdModel> model = PpdModel::Open(files->dataFile);
  if (model == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }

  PsDeviceConfig config;
  config.printerName = std::move(printerName);
  config.hPrinter = printer;
  config.devmode = DevmodeBuffer::CopyOf(&devmode);
  // The features are built on the copied device mode, so the copy has to be made first.
  auto features = std::make_shared<PpdFeatures>(model, CorePart(config.devmode.get()));
  config.setup = BuildJobSetup(*features, *config.devmode.get(),
                               base::ToAnsi(base::FromUtf8(base::CurrentUserName())));
  config.features = std::move(features);
  // Only the first plug-in with a driver file is used; with none, loadPlugin stays unset.
  for (const PluginEntry& entry : files->plugins) {
    if (entry.driverFile.empty()) continue;
    const std::filesystem::path module = entry.driverFile;
    // The path is captured by value because `files` ends with this function.
    config.loadPlugin = [module](IUnknown* helper) { return LoadRenderPlugin(module, helper); };
    break;
  }
  // Captures the bare handle, so the printer must stay open while the device writes.
  config.spoolWrite = [printer](const BYTE* bytes, DWORD size, DWORD* written) {
    return WritePrinter(printer, const_cast<BYTE*>(bytes), size, written) != FALSE;
  };
  std::unique_ptr<PsDevice> device = PsDevice::Enable(std::move(config));
  if (device == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return device;
}

}  // namespace qvx::psdriver
