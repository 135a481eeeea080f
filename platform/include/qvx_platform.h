// The platform's own interface for its programs: what an installer, a printing application or a
// preview needs of the platform beyond the published API. Every name starts with Qvx; the
// platform library exports these and the published names, nothing else.
#pragma once

#include <printoem.h>
#include <windef.h>
#include <wingdi.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Installing the driver for a printer description (PPD).
struct QvxDriverPackage {
  bool installed = false;         // the driver is there now (new or found)
  bool alreadyInstalled = false;  // it was there before: nothing was copied or changed
  std::u16string driverName;      // the description's *ModelName
  std::string error;              // why not, when not installed
};

// Reads the description and, unless a driver of its model name is installed already, copies it
// and the plug-ins it names (from `moduleFolder`) into the drivers folder and installs the
// driver. A description that cannot be read, or that names no plug-ins, installs nothing.
QvxDriverPackage QvxInstallDriverPackage(const std::filesystem::path& description,
                                         const std::filesystem::path& moduleFolder);

// The port a printer gets when none is named: a file below the state root's output folder.
std::u16string QvxDefaultPrinterPort(std::u16string_view printerName);

// A port as the spooler writes it ("file:PATH", "socket://HOST:PORT", "cups:QUEUE"); false, with
// the reason, for text that is no port.
bool QvxNormalizePort(std::u16string_view text, std::u16string* port, std::string* reason);

// Selects an option of a printer-description feature in the core driver's part of a full device
// mode; false when the device mode has no core part or the selection does not fit.
bool QvxSelectDevmodeOption(DEVMODEW* devmode, std::string_view feature, std::string_view option);

// The plug-in section of a full device mode with this signature and size, or null.
OEM_DMEXTRAHEADER* QvxFindPluginSection(DEVMODEW* devmode, DWORD signature, DWORD size);

// A raster device context: a white page of width by height pixels at `dpi`, reporting itself as a
// page of that size. Null for a size that cannot be had; DeleteDC frees it.
HDC QvxCreateRasterDc(int width, int height, int dpi);
// Writes the context's bitmap as a PNG file; false when it cannot.
bool QvxSaveRasterPng(HDC hdc, const std::filesystem::path& file);

// A window that is only a rectangle on the screen: `window` in screen coordinates, a client area
// `border` units inside it. Null when no client area is left.
HWND QvxCreateRectWindow(const RECT& window, int border);
// False for a handle that is not such a window.
bool QvxDestroyRectWindow(HWND window);

// The state root (QVX_ROOT, or the user's data folder) and the folder of the running program.
std::filesystem::path QvxStateRoot();
std::filesystem::path QvxProgramDirectory();

// The core driver's feature selections in a full device mode, as (feature, option) keyword pairs
// in the description's order; empty when the device mode has no core part.
std::vector<std::pair<std::string, std::string>> QvxDevmodeSelections(const DEVMODEW* devmode);

// UTF-16 text as UTF-8 and back, ill-formed input replaced by U+FFFD, for the platform's own
// modules (the display, the help viewer).
std::string QvxToUtf8(std::u16string_view text);
std::u16string QvxFromUtf8(std::string_view text);
