/*
 * Writes output so that a regular file normally takes its final name only once it is complete,
 * while FIFOs and devices are written directly. Open chooses the route, Write pushes all bytes
 * through with a stall limit and cancellation, and Commit syncs the data and renames it over the
 * target. Destroying the object without a commit removes any temporary file. The exported
 * functions wrap this in a handle that ends with either a commit or a discard.
 */
#include "base/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <random>

#include "base/print_cancel.h"
#include "qvx_platform.h"

namespace qvx::base {

namespace {

// Limits one wait for the descriptor to accept data, not the whole job; any progress leads to a
// fresh wait.
constexpr int kStallTimeoutMs = 60'000;
constexpr int kMostLinks = 40;

// A write into a FIFO or device whose reader has gone. The kernel answers EPIPE and also sends
// SIGPIPE, which would end the printing program without a word: the signal is held back for the
// write and, when this write raised it, taken off again, so the failure comes back as EPIPE.
ssize_t WriteHoldingSigpipe(int fd, const void* data, size_t size) {
  sigset_t pipe, previous, pending;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigpending(&pending);
  // A SIGPIPE that was already waiting does not come from this write and has to stay pending.
  const bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipe, &previous);
  const ssize_t put = ::write(fd, data, size);
  const int error = errno;
  if (put < 0 && error == EPIPE && !pendingBefore) {
    // The zero timeout takes the signal if it is there and returns at once otherwise.
    const timespec now{};
    while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  // Unblocking before the signal was taken off would deliver it. errno is restored last because
  // the calls in between may change it.
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return put;
}

// The file a chain of symbolic links ends at (the path itself when it is none).
std::filesystem::path FollowLinks(std::filesystem::path path, int* error) {
  for (int i = 0; i < kMostLinks; ++i) {
    struct stat info {};
    // A path that does not exist also ends the chain, so a new file can be created there, even
    // through a dangling link.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(path, ec);
    if (ec) {
      *error = ec.value();
      return {};
    }
    // A relative link counts from the folder of the link: /out/a pointing to b/c gives /out/b/c.
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  *error = ELOOP;
  return {};
}

std::string RandomSuffix() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix(8, 'x');
  for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
  return suffix;
}

std::string HiddenName(const std::filesystem::path& target) {
  return (target.parent_path() / ("." + target.filename().string() + "." + RandomSuffix())).string();
}

// Makes a rename durable: syncing a file does not cover the folder entry that names it.
int SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int result = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return result;
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::Open(const std::filesystem::path& path, int* error, unsigned mode) {
  *error = 0;
  std::unique_ptr<OutputFile> file(new OutputFile);
  file->target_ = FollowLinks(path, error);
  if (*error != 0) return nullptr;
  const std::filesystem::path& target = file->target_;
  struct stat info {};
  const bool exists = ::stat(target.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) {
    *error = EISDIR;
    return nullptr;
  }
  if (exists && !S_ISREG(info.st_mode)) {
    // Not blocking: a FIFO nobody reads fails here (ENXIO) instead of waiting for ever.
    file->fd_ = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (file->fd_ < 0) *error = errno;
    return file->fd_ < 0 ? nullptr : std::move(file);
  }
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  // An existing file keeps its permission bits and mode is ignored: 0640 stays 0640 even when mode
  // is 0666.
  const mode_t keep = exists ? info.st_mode & 07777 : mode;
  file->replaces_ = true;
  // The file has no name yet, so the kernel frees it if it is closed without being linked.
  file->fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, keep);
  file->anonymous_ = file->fd_ >= 0;
  if (file->fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: a hidden name beside the target instead.
    std::string name = HiddenName(target);
    file->fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, keep);
    // Recorded only after O_EXCL created the file, so the destructor cannot unlink a file that
    // someone else made.
    if (file->fd_ >= 0) file->temporary_ = std::move(name);
  }
  if (file->fd_ < 0 && (errno == EACCES || errno == EPERM) && exists && ::access(target.c_str(), W_OK) == 0) {
    // The folder is not the user's to change, the file is: it can only be written where it is.
    file->replaces_ = false;
    // O_TRUNC empties the old file right here, so on this route a discard does not bring its
    // content back.
    file->fd_ = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  }
  if (file->fd_ < 0) {
    *error = errno;
    return nullptr;
  }
  // The new file replaces the old one with the old one's permissions, whatever the umask.
  if (file->replaces_ && exists) ::fchmod(file->fd_, keep);
  return file;
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  // Still set when Commit failed before or at the rename, so the leftover hidden file goes away.
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

int OutputFile::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = WriteHoldingSigpipe(fd_, bytes, size);
    if (put > 0) {
      bytes += put;
      size -= size_t(put);
      continue;
    }
    if (put < 0 && errno == EINTR) {
      if (CancelRequested()) return ECANCELED;
      continue;
    }
    // EAGAIN, or a write that took nothing, falls through to poll and waits for room.
    if (put < 0 && errno != EAGAIN) return errno;
    pollfd entry{fd_, POLLOUT, 0};
    const int ready = ::poll(&entry, 1, kStallTimeoutMs);
    if (ready < 0 && errno != EINTR) return errno;
    // Checked before the timeout, so a cancelled job reports ECANCELED even if the wait also ran
    // out.
    if (CancelRequested()) return ECANCELED;
    if (ready == 0) return ETIMEDOUT;
  }
  return 0;
}

int OutputFile::Commit() {
  // The sync comes before the rename; otherwise a crash could leave the final name on incomplete
  // data.
  if (::fsync(fd_) != 0 && (replaces_ || (errno != EINVAL && errno != EROFS && errno != ENOTSUP)))
    return errno;  // devices and FIFOs have nothing to make durable
  if (anonymous_) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (;;) {
      std::string name = HiddenName(target_);
      // linkat cannot replace an existing file, so the unnamed file first gets a hidden name,
      // which the rename below then moves over the target. A name already taken leads to another
      // random one.
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temporary_ = std::move(name);
        break;
      }
      if (errno != EEXIST) return errno;
    }
  }
  if (!temporary_.empty()) {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return errno;
    temporary_.clear();
  }
  const int closed = ::close(fd_) == 0 ? 0 : errno;
  // Cleared even when close failed, so the destructor does not close the same number again.
  fd_ = -1;
  if (closed != 0) return closed;
  committed_ = true;
  // An error from here comes after the rename: the new file is already in place, but its folder
  // entry may not be durable.
  return replaces_ ? SyncFolder(target_.parent_path()) : 0;
}

std::string OutputFileError(const std::filesystem::path& path, int error) {
  std::string reason;
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      reason = "the disk is full: free some space and try again";
      break;
    case ENXIO:
      reason = "nothing is reading from it (a FIFO needs a reader, a device its printer switched on)";
      break;
    case EPIPE:
      reason = "its reader stopped reading before it had the whole job";
      break;
    case ETIMEDOUT:
      reason = "it took no data for " + std::to_string(kStallTimeoutMs / 1000) + " seconds";
      break;
    case ECANCELED:
      reason = "cancelled";
      break;
    case EROFS:
      reason = "the file system is read-only";
      break;
    default:
      reason = std::strerror(error);
  }
  return "cannot write " + path.string() + ": " + reason;
}

}  // namespace qvx::base

struct QvxOutputFile {
  std::unique_ptr<qvx::base::OutputFile> file;
};

DECLSPEC_EXPORT QvxOutputFile* WINAPI QvxOpenOutputFile(const char* pPath, unsigned Mode, int* pError) {
  std::unique_ptr<qvx::base::OutputFile> file = qvx::base::OutputFile::Open(pPath, pError, Mode);
  return file == nullptr ? nullptr : new QvxOutputFile{std::move(file)};
}

DECLSPEC_EXPORT int WINAPI QvxWriteOutputFile(QvxOutputFile* pFile, const void* pData, size_t cbData) {
  return pFile->file->Write(pData, cbData);
}

// The handle is gone whatever the result, so it must not be discarded or used afterwards.
DECLSPEC_EXPORT int WINAPI QvxCommitOutputFile(QvxOutputFile* pFile) {
  const int result = pFile->file->Commit();
  delete pFile;
  return result;
}

DECLSPEC_EXPORT void WINAPI QvxDiscardOutputFile(QvxOutputFile* pFile) { delete pFile; }

DECLSPEC_EXPORT void WINAPI QvxDescribeOutputError(const char* pPath, int Error, char* pBuf, size_t cbBuf) {
  if (cbBuf == 0) return;
  const std::string text = qvx::base::OutputFileError(pPath, Error);
  // Leaves room for the terminator: with cbBuf 10 at most 9 bytes of text are copied. The cut
  // counts bytes, not characters.
  const size_t length = std::min(text.size(), cbBuf - 1);
  std::memcpy(pBuf, text.data(), length);
  pBuf[length] = '\0';
}
