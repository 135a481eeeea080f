// Files through file descriptors, with the published creation dispositions and results.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <winbase.h>

#include <cerrno>
#include <string>

#include "base/errno_error.h"
#include "base/file_descriptor.h"
#include "base/kernel_objects.h"
#include "base/unicode.h"

namespace {

// Owns one descriptor. The handle and any call in progress share the object, so the descriptor
// closes when the last reference goes; a copy would close it twice.
class FileObject : public qvx::base::KernelObject {
 public:
  explicit FileObject(int fd) : fd_(fd) {}
  ~FileObject() override { close(fd_); }
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Call it straight after the failing call, before anything else can change errno.
BOOL FailWithErrno() {
  SetLastError(qvx::base::ErrorFromErrno(errno));
  return FALSE;
}

// Null, with the last error set, when the handle is not a file. The returned reference keeps the
// descriptor open while the caller uses it.
std::shared_ptr<FileObject> FileOf(HANDLE handle) {
  auto file = qvx::base::FindHandleOf<FileObject>(handle);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

// An empty name, or a missing directory on the way, is a missing path rather than a missing file.
DWORD OpenError(const std::string& path, int error) {
  if (path.empty()) return ERROR_PATH_NOT_FOUND;
  if (error == ENOENT) {
    // ENOENT alone does not say which part is missing. For /a/b/c.txt the directory /a/b is looked
    // up; a name with no slash, or only a leading one, has no directory to check and stays a
    // missing file.
    const size_t slash = path.find_last_of('/');
    struct stat parent{};
    if (slash != std::string::npos && slash != 0 && stat(path.substr(0, slash).c_str(), &parent) != 0)
      return ERROR_PATH_NOT_FOUND;
  }
  return qvx::base::ErrorFromErrno(error);
}

}  // namespace

namespace qvx::base {

// The number is borrowed: the file object still closes it, so the handle must stay open while it
// is used.
int FileDescriptorOf(HANDLE handle) {
  const auto file = FindHandleOf<FileObject>(handle);
  return file ? file->fd() : -1;
}

}  // namespace qvx::base

// Turns the access bits and the disposition into open flags, opens the file and wraps the
// descriptor in a handle. The unnamed parameters are ignored.
extern "C" HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD,
                                     LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                                     DWORD dwFlagsAndAttributes, HANDLE) {
  if (lpFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const bool read = (dwDesiredAccess & (GENERIC_READ | GENERIC_ALL)) != 0;
  const bool write = (dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL)) != 0;
  // A request with neither read nor write access opens read-only, since open needs one of the
  // three modes.
  int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  switch (dwCreationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  // Refused before open is reached, because POSIX leaves O_TRUNC undefined without write access.
  // CREATE_ALWAYS with GENERIC_READ alone ends here.
  if ((flags & O_TRUNC) != 0 && !write) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // The sharing mode has no counterpart here: POSIX files are always shared.
  const std::string path = qvx::base::ToUtf8(lpFileName);
  // Looked up before open, since afterwards a file just created could not be told from an old one.
  struct stat before{};
  const bool existed = stat(path.c_str(), &before) == 0;
  // Counts only when open creates the file, and the umask narrows it. A new file with mode 0444
  // can still be written through this descriptor.
  const mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  // An empty path never reaches open, so errno is not about it; OpenError tests for the empty path
  // first.
  const int fd = path.empty() ? -1 : open(path.c_str(), flags, mode);
  if (fd < 0) {
    SetLastError(OpenError(path, errno));
    return INVALID_HANDLE_VALUE;
  }
  struct stat opened{};
  // open accepts a directory for reading, so directories have to be turned away here.
  if (fstat(fd, &opened) != 0 || S_ISDIR(opened.st_mode)) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // From here on the file object owns the descriptor, and no later path closes it by hand.
  HANDLE handle = qvx::base::AddHandle(std::make_shared<FileObject>(fd));
  // Opening over an existing file succeeds and says so.
  const bool mayCreate = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
  SetLastError(mayCreate && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

// Synchronous only: an overlapped request is refused. A count of zero succeeds without writing,
// but the handle must still be valid.
extern "C" BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                 LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  // Cleared first, so that an early failure does not leave an old count with the caller.
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = 0;
  if (lpOverlapped != nullptr || (lpBuffer == nullptr && nNumberOfBytesToWrite != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto file = FileOf(hFile);
  if (!file) return FALSE;
  const auto* bytes = static_cast<const unsigned char*>(lpBuffer);
  DWORD done = 0;
  // One write may take less than asked: with 100 bytes requested and 60 taken, the next turn
  // offers the remaining 40.
  while (done < nNumberOfBytesToWrite) {
    const ssize_t wrote = write(file->fd(), bytes + done, nNumberOfBytesToWrite - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = done;
      return FailWithErrno();
    }
    done += static_cast<DWORD>(wrote);
  }
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = done;
  return TRUE;
}

// Mirrors WriteFile in its checks and its retry after a signal. After an error the count still
// tells how many bytes reached the buffer.
extern "C" BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = 0;
  if (lpOverlapped != nullptr || (lpBuffer == nullptr && nNumberOfBytesToRead != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto file = FileOf(hFile);
  if (!file) return FALSE;
  auto* bytes = static_cast<unsigned char*>(lpBuffer);
  DWORD done = 0;
  // Reads until the count or the end of the file; at the end the call succeeds with what it got.
  while (done < nNumberOfBytesToRead) {
    const ssize_t got = read(file->fd(), bytes + done, nNumberOfBytesToRead - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = done;
      return FailWithErrno();
    }
    if (got == 0) break;
    done += static_cast<DWORD>(got);
  }
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = done;
  return TRUE;
}

// Finds the base, adds the signed distance and seeks to the absolute result. With a high part the
// two halves join into 64 bits: high -1 and low -10 make -10.
extern "C" DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                       DWORD dwMoveMethod) {
  const auto file = FileOf(hFile);
  if (!file) return INVALID_SET_FILE_POINTER;
  // Without the high part the distance is a signed 32-bit value.
  const int64_t distance = lpDistanceToMoveHigh != nullptr
                               ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh))
                                                       << 32) |
                                                      static_cast<uint32_t>(lDistanceToMove))
                               : lDistanceToMove;
  int whence = SEEK_SET;
  off_t base = 0;
  switch (dwMoveMethod) {
    case FILE_BEGIN: break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
  }
  // The base is read without moving, so a refused move leaves the position where it was.
  struct stat info{};
  if (whence == SEEK_CUR) base = lseek(file->fd(), 0, SEEK_CUR);
  if (whence == SEEK_END) base = fstat(file->fd(), &info) == 0 ? info.st_size : -1;
  // A negative base means lseek or fstat failed and errno holds the cause. Base 100 with distance
  // -150 would land at -50 and is refused; a target past the end is allowed.
  if (base < 0 || base + distance < 0) {
    SetLastError(base < 0 ? qvx::base::ErrorFromErrno(errno) : ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  const off_t position = lseek(file->fd(), base + distance, SEEK_SET);
  if (position < 0) {
    SetLastError(qvx::base::ErrorFromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  // Written only on success, so a failed call leaves the caller's high distance as it was.
  if (lpDistanceToMoveHigh != nullptr) *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
  // A position whose low part looks like the failure value is told apart by the last error.
  if (static_cast<DWORD>(position) == INVALID_SET_FILE_POINTER) SetLastError(NO_ERROR);
  return static_cast<DWORD>(position);
}

// Returns the low 32 bits and gives the rest through the pointer: 5 GiB is high 1 and low
// 0x40000000.
extern "C" DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  const auto file = FileOf(hFile);
  struct stat info{};
  if (!file) return INVALID_FILE_SIZE;
  if (fstat(file->fd(), &info) != 0) {
    SetLastError(qvx::base::ErrorFromErrno(errno));
    return INVALID_FILE_SIZE;
  }
  const auto size = static_cast<uint64_t>(info.st_size);
  if (lpFileSizeHigh != nullptr) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  // A low part of 0xFFFFFFFF equals the failure value, so the cleared last error marks it as a
  // real size.
  if (static_cast<DWORD>(size) == INVALID_FILE_SIZE) SetLastError(NO_ERROR);
  return static_cast<DWORD>(size);
}

extern "C" BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  const auto file = FileOf(hFile);
  if (!file) return FALSE;
  // fsync fails on descriptors that cannot be synced, such as pipes, and that is reported as an
  // error.
  return fsync(file->fd()) == 0 ? TRUE : FailWithErrno();
}

extern "C" BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
  if (lpFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string path = qvx::base::ToUtf8(lpFileName);
  struct stat info{};
  // lstat does not follow links, so a link to a directory passes this test and unlink removes the
  // link itself.
  if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (unlink(path.c_str()) == 0) return TRUE;
  SetLastError(OpenError(path, errno));
  return FALSE;
}

extern "C" DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
  if (lpFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  const std::string path = qvx::base::ToUtf8(lpFileName);
  struct stat info{};
  // stat follows links: the attributes are the target's, and a dangling link reads as missing.
  if (path.empty() || stat(path.c_str(), &info) != 0) {
    SetLastError(OpenError(path, errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = 0;
  if (S_ISDIR(info.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode)) attributes |= FILE_ATTRIBUTE_DEVICE;
  // Asks whether this user may write rather than reading the mode bits, so a file on a read-only
  // mount also counts as read-only.
  if (access(path.c_str(), W_OK) != 0) attributes |= FILE_ATTRIBUTE_READONLY;
  // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it stands in when no other attribute was
  // set.
  return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}
