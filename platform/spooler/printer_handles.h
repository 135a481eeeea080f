// Open printer handles. A handle names its printer and carries the document being spooled
// through it; the printer's record is read afresh on every call, so a handle outlives nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/output_file.h"
#include "spooler/job_lock.h"
#include "windef.h"

namespace qvx::spooler {

struct OpenDocument {
  DWORD jobId = 0;
  int fd = -1;  // the job's spool file, open for appending; -1 when the bytes go to `output`
  std::shared_ptr<base::OutputFile> output;  // the job's output file, when it has one
  std::shared_ptr<JobLock> lock;
  uint64_t bytes = 0;
  DWORD pages = 0;
  bool inPage = false;
};

struct PrinterHandle {
  std::u16string printer;
  std::optional<std::vector<BYTE>> devmode;  // from the handle's defaults, for its jobs
  std::optional<OpenDocument> document;
};

HANDLE OpenHandle(PrinterHandle handle);
// Null (with ERROR_INVALID_HANDLE set) when `handle` is not an open printer handle. The
// handle's state is the caller's alone until it is closed: a handle is used by one thread.
std::shared_ptr<PrinterHandle> FindHandle(HANDLE handle);
// False when `handle` was not open.
bool CloseHandleEntry(HANDLE handle);

}  // namespace qvx::spooler
