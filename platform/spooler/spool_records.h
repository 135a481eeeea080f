// The spooler's records and their storage. Names of printers, drivers and print processors
// compare without regard to case and keep their first spelling. Every operation returns
// ERROR_SUCCESS or a platform error code.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "windef.h"

namespace qvx::spooler {

// The one environment this spooler serves; callers may also pass none.
inline constexpr char16_t kEnvironment[] = u"Linux x86_64";

struct DriverRecord {
  std::u16string name;
  std::u16string environment = kEnvironment;
  std::u16string configFile;  // the UI module
  std::u16string driverPath;  // the render module
  std::u16string dataFile;    // the printer description
  std::u16string helpFile;
  std::vector<std::u16string> dependentFiles;
  std::u16string monitorName;
  std::u16string defaultDatatype;
};

struct PrinterRecord {
  std::u16string name;
  std::u16string driver;
  std::u16string port;
  std::u16string printProcessor;
  std::u16string datatype;
  DWORD attributes = 0;
  std::optional<std::vector<BYTE>> devmode;  // the printer's default device mode
};

// Interrupted: the process spooling or printing the job ended before it was done.
enum class JobState : int64_t { Spooling = 0, Printing = 1, Printed = 2, Error = 3, Interrupted = 4 };

struct JobRecord {
  DWORD id = 0;
  std::u16string printer;
  std::u16string document;
  std::u16string owner;
  std::u16string outputFile;  // empty: the printer's port
  JobState state = JobState::Spooling;
  uint64_t bytes = 0;
  DWORD pages = 0;
  int64_t submitted = 0;  // seconds since 1970, UTC
  std::u16string error;
};

struct PrintProcessorRecord {
  std::u16string name;
  std::u16string environment;
  std::u16string path;
};

std::u16string FoldSpoolName(std::u16string_view name);

// ERROR_UNKNOWN_PRINTER_DRIVER when missing.
DWORD FindDriver(std::u16string_view name, DriverRecord* driver);
DWORD ListDrivers(std::vector<DriverRecord>* drivers);
// ERROR_PRINTER_DRIVER_ALREADY_INSTALLED when one of the name is there.
DWORD InsertDriver(const DriverRecord& driver);
// ERROR_PRINTER_DRIVER_IN_USE (with the printers' names) while printers use it.
DWORD DeleteDriverRecord(std::u16string_view name, std::vector<std::u16string>* usedBy);
DWORD PrintersUsingDriver(std::u16string_view name, std::vector<std::u16string>* printers);

// ERROR_INVALID_PRINTER_NAME when missing.
DWORD FindPrinter(std::u16string_view name, PrinterRecord* printer);
DWORD ListPrinters(std::vector<PrinterRecord>* printers);
// ERROR_PRINTER_ALREADY_EXISTS, or ERROR_UNKNOWN_PRINTER_DRIVER when the driver is missing.
DWORD InsertPrinter(const PrinterRecord& printer);
// Everything but the name; ERROR_INVALID_PRINTER_NAME when the printer is gone.
DWORD UpdatePrinter(const PrinterRecord& printer);
// Removes the printer with its preferences and jobs; the jobs removed are returned so that their
// kept bytes can go too.
DWORD DeletePrinterRecord(std::u16string_view name, std::vector<DWORD>* removedJobs);

DWORD ReadPreferences(std::u16string_view printer, std::u16string_view user, std::optional<std::vector<BYTE>>* devmode);
// No device mode: the user's preferences are removed.
DWORD WritePreferences(std::u16string_view printer, std::u16string_view user,
                       const std::optional<std::vector<BYTE>>& devmode);

DWORD ListPrintProcessors(std::u16string_view environment, std::vector<PrintProcessorRecord>* processors);
// ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED.
DWORD InsertPrintProcessor(const PrintProcessorRecord& processor);
// ERROR_UNKNOWN_PRINTPROCESSOR when missing.
DWORD DeletePrintProcessorRecord(std::u16string_view name, std::u16string_view environment);

// Sets job->id. `whileInserting(id)` runs before the job is visible to others; its failure undoes
// the insertion.
DWORD InsertJob(JobRecord* job, const std::function<DWORD(DWORD id)>& whileInserting);
// ERROR_INVALID_PARAMETER when missing.
DWORD FindJob(DWORD id, JobRecord* job);
// In id order; all printers' when `printer` is empty.
DWORD ListJobs(std::u16string_view printer, std::vector<JobRecord>* jobs);
// How many of the printer's jobs come before the job `id` in that order (its queue position less
// one), counted in the index without reading the jobs.
DWORD CountJobsBefore(std::u16string_view printer, DWORD id, DWORD* count);
DWORD UpdateJob(const JobRecord& job);
// Makes a job that is still spooling or printing interrupted, with the reason; ERROR_SUCCESS when
// it was, ERROR_INVALID_PRINTER_STATE when it had ended meanwhile.
DWORD InterruptJob(DWORD id, std::u16string_view reason);
// How many printed jobs the history keeps, as a print server keeps a bounded list of finished
// jobs; their bytes are gone once the port has them all.
constexpr DWORD kKeptPrintedJobs = 500;
// Updates a job the port has taken whole (state Printed) and drops the oldest printed jobs
// beyond kKeptPrintedJobs, in one transaction.
DWORD RecordPrintedJob(const JobRecord& job);
// The printer's jobs that are not printed yet.
DWORD CountUnfinishedJobs(std::u16string_view printer, DWORD* count);
DWORD DeleteJobRecord(DWORD id);

}  // namespace qvx::spooler
