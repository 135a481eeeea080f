// Printers: opening, querying, changing, listing, adding and deleting them.
#include <string>

#include "base/state_root.h"
#include "base/unicode.h"
#include "spooler/api_support.h"
#include "spooler/driver_events.h"
#include "spooler/info_packer.h"
#include "spooler/job_delivery.h"
#include "spooler/port_uri.h"
#include "spooler/printer_handles.h"
#include "spooler/spool_records.h"
#include "winspool.h"

namespace qvx::spooler {

namespace {

// Used when a printer is added without naming one. This spooler hands job bytes to the port as
// they are, so a print processor is the printer's setting only: any name is kept as given.
constexpr char16_t kDefaultPrintProcessor[] = u"qvxprint";
// Stored by ApplyPrinterInfo2 when the caller leaves the datatype empty.
constexpr char16_t kRawDatatype[] = u"RAW";

// The longest printer name the platform takes.
constexpr size_t kLongestPrinterName = 220;

// Printer names may not hold the characters that separate server and printer names, nor control
// characters (a newline would forge lines in every listing that shows the name).
bool IsValidPrinterName(std::u16string_view name) {
  // The length counts UTF-16 units: a name of 220 units passes and one of 221 is refused.
  if (name.empty() || name.size() > kLongestPrinterName) return false;
  for (const char16_t c : name)
    if (c < u' ' || c == u'\x7F' || c == u'\\' || c == u',') return false;
  return true;
}

std::u16string CurrentUser() { return base::FromUtf8(base::CurrentUserName()); }

// A count that cannot be read is reported as 0, so that a failed job query does not fail the whole
// printer query.
DWORD UnfinishedJobs(const PrinterRecord& printer) {
  DWORD count = 0;
  return CountUnfinishedJobs(printer.name, &count) == ERROR_SUCCESS ? count : 0;
}

// The description joins name, driver and an empty last part with commas: printer Office with
// driver Laser gives "Office,Laser,". A comma inside the name would blur where the parts end, and
// IsValidPrinterName refuses one.
void FillPrinterInfo1(InfoPacker& packer, const PrinterRecord& printer, PRINTER_INFO_1W& info) {
  info.Flags = 0;
  info.pDescription = packer.String(printer.name + u"," + printer.driver + u",");
  info.pName = packer.String(printer.name);
  info.pComment = packer.String(u"");
}

// Fills the fixed structure from one record. Settings this spooler does not keep, such as share
// name, comment and location, are given as empty strings rather than null, while the server name
// is null.
void FillPrinterInfo2(InfoPacker& packer, const PrinterRecord& printer, PRINTER_INFO_2W& info) {
  info.pServerName = nullptr;
  info.pPrinterName = packer.String(printer.name);
  info.pShareName = packer.String(u"");
  info.pPortName = packer.String(printer.port);
  info.pDriverName = packer.String(printer.driver);
  info.pComment = packer.String(u"");
  info.pLocation = packer.String(u"");
  info.pDevMode = packer.Devmode(printer.devmode);
  info.pSepFile = packer.String(u"");
  info.pPrintProcessor = packer.String(printer.printProcessor);
  info.pDatatype = packer.String(printer.datatype);
  info.pParameters = packer.String(u"");
  info.Attributes = printer.attributes;
  info.Priority = 1;
  info.DefaultPriority = 1;
  // Counted afresh for each printer, so a level 2 listing of ten printers makes ten counts on top
  // of reading the records.
  info.cJobs = UnfinishedJobs(printer);
}

// The port as the record keeps it; ERROR_UNKNOWN_PORT when it is not one of this spooler's.
DWORD CheckPort(LPCWSTR text, std::u16string* port) {
  // The reason is needed for the parse call only; callers of this interface get an error code, so
  // the text is dropped.
  std::string reason;
  const std::optional<PortUri> uri = ParsePortUri(View(text), &reason);
  if (!uri) return ERROR_UNKNOWN_PORT;
  *port = PortUriText(*uri);
  return ERROR_SUCCESS;
}

// The record's fields from a caller's PRINTER_INFO_2W; the name is not among them.
DWORD ApplyPrinterInfo2(const PRINTER_INFO_2W& info, PrinterRecord* printer) {
  // Only the presence of a driver name is tested here; AddPrinterW looks the driver up afterwards.
  if (info.pDriverName == nullptr || *info.pDriverName == u'\0') return ERROR_UNKNOWN_PRINTER_DRIVER;
  // From here on the record is changed step by step, and a bad device mode can still fail the call
  // after the port and driver were replaced. Callers therefore pass a local copy and store it only
  // on ERROR_SUCCESS.
  if (const DWORD checked = CheckPort(info.pPortName, &printer->port); checked != ERROR_SUCCESS) return checked;
  printer->driver = info.pDriverName;
  printer->printProcessor = View(info.pPrintProcessor).empty() ? kDefaultPrintProcessor : info.pPrintProcessor;
  printer->datatype = View(info.pDatatype).empty() ? kRawDatatype : info.pDatatype;
  printer->attributes = info.Attributes;
  // A null device mode leaves the record's own setting as it was, unlike levels 8 and 9, where
  // null removes it.
  if (info.pDevMode != nullptr) {
    printer->devmode = CopyDevmode(info.pDevMode);
    if (!printer->devmode) return ERROR_INVALID_PARAMETER;
  }
  return ERROR_SUCCESS;
}

// Level 8 and 9 device modes: none removes the setting.
DWORD DevmodeFromInfo(LPBYTE info, std::optional<std::vector<BYTE>>* devmode) {
  // Levels 8 and 9 share this cast because both structures consist of a single pDevMode pointer.
  const DEVMODEW* given = reinterpret_cast<PRINTER_INFO_8W*>(info)->pDevMode;
  devmode->reset();
  if (given == nullptr) return ERROR_SUCCESS;
  *devmode = CopyDevmode(given);
  // CopyDevmode yields an empty optional for a device mode it does not accept. That must be an
  // error here, since an empty result with ERROR_SUCCESS would tell the caller to remove the
  // setting.
  return *devmode ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

}  // namespace

}  // namespace qvx::spooler

using namespace qvx::spooler;

extern "C" BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault) {
  // The output handle is cleared before the other checks, so that it is null after a failure.
  if (phPrinter == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *phPrinter = nullptr;
  if (View(pPrinterName).empty()) return Fail(ERROR_INVALID_PRINTER_NAME);
  PrinterRecord printer;
  if (const DWORD found = FindPrinter(pPrinterName, &printer); found != ERROR_SUCCESS) return Fail(found);
  PrinterHandle handle;
  // The name is taken from the record found, so the handle carries the record's spelling and not
  // the caller's.
  handle.printer = printer.name;
  // The default device mode is copied and checked before OpenHandle, so a bad one fails the call
  // without leaving an open entry in the table.
  if (pDefault != nullptr && pDefault->pDevMode != nullptr) {
    handle.devmode = CopyDevmode(pDefault->pDevMode);
    if (!handle.devmode) return Fail(ERROR_INVALID_PARAMETER);
  }
  *phPrinter = OpenHandle(std::move(handle));
  return TRUE;
}

extern "C" BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  const auto handle = FindHandle(hPrinter);
  // FindHandle has already set ERROR_INVALID_HANDLE, so a plain FALSE is enough.
  if (handle == nullptr) return FALSE;
  if (pcbNeeded == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  PrinterRecord printer;
  // The handle holds just the name, so each query sees the current record, and fails here when the
  // printer can no longer be found.
  if (const DWORD found = FindPrinter(handle->printer, &printer); found != ERROR_SUCCESS) return Fail(found);
  switch (Level) {
    case 1:
      return PackInfo(sizeof(PRINTER_INFO_1W), 1,
                      Filling<PRINTER_INFO_1W>([&](InfoPacker& p, size_t, PRINTER_INFO_1W& info) {
                        FillPrinterInfo1(p, printer, info);
                      }),
                      pPrinter, cbBuf, pcbNeeded);
    case 2:
      return PackInfo(sizeof(PRINTER_INFO_2W), 1,
                      Filling<PRINTER_INFO_2W>([&](InfoPacker& p, size_t, PRINTER_INFO_2W& info) {
                        FillPrinterInfo2(p, printer, info);
                      }),
                      pPrinter, cbBuf, pcbNeeded);
    case 8:
    case 9: {
      // For level 9 the variable already holds the printer's own device mode when ReadPreferences
      // receives it, so the printer's setting stays if that call succeeds without changing it.
      std::optional<std::vector<BYTE>> devmode = printer.devmode;
      if (Level == 9) {
        if (const DWORD read = ReadPreferences(printer.name, CurrentUser(), &devmode); read != ERROR_SUCCESS)
          return Fail(read);
      }
      return PackInfo(sizeof(PRINTER_INFO_8W), 1,
                      Filling<PRINTER_INFO_8W>([&](InfoPacker& p, size_t, PRINTER_INFO_8W& info) {
                        info.pDevMode = p.Devmode(devmode);
                      }),
                      pPrinter, cbBuf, pcbNeeded);
    }
    default:
      return Fail(ERROR_INVALID_LEVEL);
  }
}

extern "C" BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  const auto handle = FindHandle(hPrinter);
  if (handle == nullptr) return FALSE;
  // The level is checked before pPrinter is touched, because it decides which structure the bytes
  // are read as.
  if (Level != 2 && Level != 8 && Level != 9) return Fail(ERROR_INVALID_LEVEL);
  // Control commands such as pause, resume and purge are refused; only a change of settings is
  // taken.
  if (Command != 0) return Fail(ERROR_INVALID_PRINTER_COMMAND);
  if (pPrinter == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  PrinterRecord printer;
  // The stored record is the starting point, so what the caller's structure does not set keeps its
  // value when the record is written back.
  if (const DWORD found = FindPrinter(handle->printer, &printer); found != ERROR_SUCCESS) return Fail(found);
  DWORD result;
  if (Level == 2) {
    const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter);
    // Printers keep their names: renaming one would strand the handles and jobs that use the name.
    if (info.pPrinterName != nullptr && FoldSpoolName(info.pPrinterName) != FoldSpoolName(printer.name))
      return Fail(ERROR_INVALID_PRINTER_NAME);
    // Works on the local copy; the stored printer changes only if UpdatePrinter is reached.
    result = ApplyPrinterInfo2(info, &printer);
    if (result == ERROR_SUCCESS) result = UpdatePrinter(printer);
  } else {
    std::optional<std::vector<BYTE>> devmode;
    result = DevmodeFromInfo(pPrinter, &devmode);
    // Level 8 changes the printer's own device mode, for all its users. Level 9 stores the device
    // mode under the current user and leaves the printer's record alone.
    if (result == ERROR_SUCCESS && Level == 8) {
      printer.devmode = std::move(devmode);
      result = UpdatePrinter(printer);
    } else if (result == ERROR_SUCCESS) {
      result = WritePreferences(printer.name, CurrentUser(), devmode);
    }
  }
  return result == ERROR_SUCCESS ? TRUE : Fail(result);
}

extern "C" BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                                     LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (pcbNeeded == nullptr || pcReturned == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  *pcbNeeded = 0;
  if (!IsLocalServer(Name)) return Fail(ERROR_INVALID_NAME);
  if (Level != 1 && Level != 2) return Fail(ERROR_INVALID_LEVEL);
  std::vector<PrinterRecord> printers;
  // Every printer here is local; a request for other kinds (connections, network) finds none.
  if (Flags & PRINTER_ENUM_LOCAL) {
    if (const DWORD listed = ListPrinters(&printers); listed != ERROR_SUCCESS) return Fail(listed);
  }
  // Both branches also run with an empty list, so a request that matches no printers still goes
  // through PackInfo, with a count of 0.
  const BOOL packed =
      Level == 1 ? PackInfo(sizeof(PRINTER_INFO_1W), printers.size(),
                            Filling<PRINTER_INFO_1W>([&](InfoPacker& p, size_t i, PRINTER_INFO_1W& info) {
                              FillPrinterInfo1(p, printers[i], info);
                            }),
                            pPrinterEnum, cbBuf, pcbNeeded)
                 : PackInfo(sizeof(PRINTER_INFO_2W), printers.size(),
                            Filling<PRINTER_INFO_2W>([&](InfoPacker& p, size_t i, PRINTER_INFO_2W& info) {
                              FillPrinterInfo2(p, printers[i], info);
                            }),
                            pPrinterEnum, cbBuf, pcbNeeded);
  // Stays 0 when packing failed, so the caller does not read entries that were not delivered.
  if (packed) *pcReturned = DWORD(printers.size());
  return packed;
}

// Adds a printer and returns an open handle to it, which the caller closes with ClosePrinter.
// Failures return null with the last error set.
extern "C" HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter) {
  if (!IsLocalServer(pName)) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  if (Level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return nullptr;
  }
  if (pPrinter == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter);
  PrinterRecord printer;
  printer.name = View(info.pPrinterName);
  // The name is judged first, so a bad name is reported even when the driver or port is wrong too.
  DWORD result = IsValidPrinterName(printer.name) ? ApplyPrinterInfo2(info, &printer) : ERROR_INVALID_PRINTER_NAME;
  DriverRecord driver;
  // The driver must be found before the printer is inserted, so no printer is added with an
  // unknown driver. The record found is also needed for the event below.
  if (result == ERROR_SUCCESS) result = FindDriver(printer.driver, &driver);
  if (result == ERROR_SUCCESS) result = InsertPrinter(printer);
  if (result != ERROR_SUCCESS) {
    SetLastError(result);
    return nullptr;
  }
  // Sent only after the insert succeeded, so that a driver is not told of a printer that was
  // refused.
  SendPrinterEvent(driver, printer.name, PRINTER_EVENT_INITIALIZE);
  PrinterHandle handle;
  handle.printer = printer.name;
  return OpenHandle(std::move(handle));
}

// Deletes the record first, which also yields the ids of the jobs removed with it, and only then
// their spool files; if the record cannot be deleted, the files stay. The handle itself remains
// open until ClosePrinter.
extern "C" BOOL WINAPI DeletePrinter(HANDLE hPrinter) {
  const auto handle = FindHandle(hPrinter);
  if (handle == nullptr) return FALSE;
  std::vector<DWORD> removedJobs;
  if (const DWORD deleted = DeletePrinterRecord(handle->printer, &removedJobs); deleted != ERROR_SUCCESS)
    return Fail(deleted);
  for (const DWORD job : removedJobs) {
    // With an error code the removal does not throw, so one file that is missing or cannot be
    // removed neither stops the loop nor fails the call.
    std::error_code ec;
    std::filesystem::remove(JobBytesPath(job), ec);
  }
  return TRUE;
}

extern "C" BOOL WINAPI ClosePrinter(HANDLE hPrinter) {
  const auto handle = FindHandle(hPrinter);
  if (handle == nullptr) return FALSE;
  // A document still open through the handle is abandoned, as AbortPrinter would.
  if (handle->document) AbortPrinter(hPrinter);
  // Comes last because AbortPrinter is given the handle value and has to find its entry. The local
  // shared pointer keeps the state alive until this function returns.
  CloseHandleEntry(hPrinter);
  return TRUE;
}
