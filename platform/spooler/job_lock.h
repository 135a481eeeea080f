// Who works on a job. The process spooling or delivering a job holds the job's lock (an flock on
// a file in the state folder, which ends with the process however it ends), so a job left
// "spooling" or "printing" by a process that died is told from one still under way.
#pragma once

#include <memory>

#include "windef.h"

namespace qvx::spooler {

class JobLock {
 public:
  // The job's lock, or null while another process holds it.
  static std::unique_ptr<JobLock> Take(DWORD jobId);
  ~JobLock();
  JobLock(const JobLock&) = delete;
  JobLock& operator=(const JobLock&) = delete;

 private:
  JobLock(DWORD jobId, int fd) : jobId_(jobId), fd_(fd) {}
  DWORD jobId_;
  int fd_;
};

}  // namespace qvx::spooler
