// Sending a finished job to its port and recording the outcome.
#pragma once

#include <filesystem>

#include "spooler/spool_records.h"

namespace qvx::spooler {

// Where a job's bytes are kept until its port has taken them all.
std::filesystem::path JobBytesPath(DWORD jobId);

// Sends the job's kept bytes to its output file or, without one, to its printer's port. On
// success the job is printed and its bytes are dropped; otherwise it is in error, with a reason
// that names the port, and its bytes stay for another attempt. ERROR_SUCCESS, ERROR_WRITE_FAULT
// when the port failed, or the code of what else went wrong.
DWORD DeliverJob(JobRecord* job);

}  // namespace qvx::spooler
