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

// The UI modules of the printer's driver's plug-ins, as the core driver finds them (the plug-in
// configuration among the driver's files), in the order of their entries; empty when the printer
// or its driver cannot be queried or the driver has no plug-ins.
std::vector<std::filesystem::path> QvxPluginUiModules(HANDLE printer);

// A raster device context: a white page of width by height pixels at `dpi`, reporting itself as a
// page of that size. Null for a size that cannot be had; DeleteDC frees it.
HDC QvxCreateRasterDc(int width, int height, int dpi);
// The context's bitmap as the bytes of a PNG file; empty when it cannot be had.
std::vector<unsigned char> QvxRasterPngBytes(HDC hdc);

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

// A job whose process ended before the job was done, reported with JOB_STATUS_ERROR: it can be
// removed, and resent when all of its bytes were spooled. A bit no published job status uses.
#define QVX_JOB_STATUS_INTERRUPTED 0x40000000

// Asks the print job under way in this process to stop: spooling and sending see the request and
// end the job (a job being printed is removed; a job being resent keeps its bytes). Safe to call
// from a signal handler.
DECLSPEC_EXPORT void WINAPI QvxRequestCancel(void);

// The file a job was written into instead of its printer's port (qvx print -o), as UTF-16 with a
// terminator: FALSE with ERROR_INSUFFICIENT_BUFFER and *pcchNeeded when cchBuf is too small, and
// an empty text for a job sent to its printer.
DECLSPEC_EXPORT BOOL WINAPI QvxGetJobOutputFile(HANDLE hPrinter, DWORD JobId, LPWSTR pBuf, DWORD cchBuf,
                                                LPDWORD pcchNeeded);

// Told, now and then while a job goes to its port, how many of its bytes the port has taken.
typedef void(WINAPI* QVX_DELIVERY_PROGRESS)(DWORD JobId, ULONGLONG BytesSent, ULONGLONG BytesTotal);
// One callback for the process; null stops the reports.
DECLSPEC_EXPORT void WINAPI QvxSetDeliveryProgress(QVX_DELIVERY_PROGRESS pfnProgress);

// A file a program writes on request (an -o FILE): a regular file (or a name not yet there, or a
// symbolic link to one) is replaced whole at QvxCommitOutputFile, never half-way; a device or FIFO
// is written into directly. Paths are UTF-8; failures return an errno value.
typedef struct QvxOutputFile QvxOutputFile;
// Null with the errno value in *pError. Mode is for a file that is new.
DECLSPEC_EXPORT QvxOutputFile* WINAPI QvxOpenOutputFile(const char* pPath, unsigned Mode, int* pError);
DECLSPEC_EXPORT int WINAPI QvxWriteOutputFile(QvxOutputFile* pFile, const void* pData, size_t cbData);
// Puts the file in place and frees pFile: 0 or an errno value.
DECLSPEC_EXPORT int WINAPI QvxCommitOutputFile(QvxOutputFile* pFile);
// Frees pFile, leaving the target as it was (a device keeps what it was sent).
DECLSPEC_EXPORT void WINAPI QvxDiscardOutputFile(QvxOutputFile* pFile);
// "cannot write PATH: REASON", in words a user can act on, into pBuf (UTF-8, cut to cbBuf).
DECLSPEC_EXPORT void WINAPI QvxDescribeOutputError(const char* pPath, int Error, char* pBuf, size_t cbBuf);

// The folder below which the platform keeps its state (QVX_ROOT), as UTF-8 with a terminator: the
// size it needs, which is more than cbBuf when it did not fit.
DECLSPEC_EXPORT DWORD WINAPI QvxGetStateRoot(char* pBuf, DWORD cbBuf);
