#include "spooler/job_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "spooler/spool_database.h"

namespace qvx::spooler {

namespace {

std::string LockPath(DWORD jobId) { return (LocksFolder() / (std::to_string(jobId) + ".lock")).string(); }

}  // namespace

std::unique_ptr<JobLock> JobLock::Take(DWORD jobId) {
  const std::string path = LockPath(jobId);
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return nullptr;
    }
    // The holder before us removes the file as it lets go: a lock on a removed file locks nothing.
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev)
      return std::unique_ptr<JobLock>(new JobLock(jobId, fd));
    ::close(fd);
  }
}

JobLock::~JobLock() {
  ::unlink(LockPath(jobId_).c_str());
  ::close(fd_);
}

}  // namespace qvx::spooler
