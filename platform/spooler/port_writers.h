// Sending one spooled job to a port. Each writer reads the job's bytes from its spool file and
// returns true when the port has taken all of them, else false with the reason (without the
// port's name, which the caller adds). A cancel request (base/print_cancel.h) ends a send early.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/output_file.h"
#include "spooler/port_uri.h"
#include "windef.h"

namespace qvx::spooler {

struct SpooledJob {
  DWORD id = 0;
  std::u16string document;
  std::filesystem::path bytes;
  uint64_t size = 0;  // of the spooled bytes, for progress reports
};

bool SendToFile(const std::string& path, const SpooledJob& job, std::string* error);
// Into an output file already open (base/output_file.h), which it commits.
bool SendToOutput(base::OutputFile& output, const SpooledJob& job, std::string* error);
bool SendToSocket(const std::string& host, uint16_t port, const SpooledJob& job, std::string* error);
bool SendToCups(const std::string& queue, const SpooledJob& job, std::string* error);

}  // namespace qvx::spooler
