// Sending a finished job to its port and recording the outcome; each change of a job's state
// that delivery makes is one small function here.
#pragma once

#include <filesystem>

#include "base/output_file.h"
#include "spooler/spool_records.h"

namespace qvx::spooler {

// Where a job's bytes are kept until its port has taken them all.
std::filesystem::path JobBytesPath(DWORD jobId);

// Sends the job's kept bytes to its output file (`output` when it is open already) or, without
// one, to its printer's port. The caller holds the job's lock (spooler/job_lock.h). On success the
// job is printed and its bytes are dropped; otherwise it is in error, with a reason that names the
// port, and its bytes stay for another attempt. ERROR_SUCCESS, ERROR_WRITE_FAULT when the port
// failed, ERROR_CANCELLED when a cancel request stopped it, or the code of what else went wrong.
DWORD DeliverJob(JobRecord* job, base::OutputFile* output = nullptr);

// A job whose bytes went straight into its output file as they came: puts the file in place and
// the job is printed. When that fails nothing is kept (the bytes were never spooled apart): the job
// goes, and the result is the platform's code for the cause.
DWORD CommitWrittenJob(JobRecord* job, base::OutputFile& output);

// A job left spooling or printing by a process that has ended becomes interrupted; when it was
// still spooling its partial bytes go, as they cannot be sent. *job is brought up to date.
void NoteInterruptedJob(JobRecord* job);

// True when a job in this state has whole bytes kept for a resend.
bool CanResend(const JobRecord& job);

}  // namespace qvx::spooler
