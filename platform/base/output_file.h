// A file written on request (a port's file, `-o FILE`). A regular file, or a name not there yet,
// is replaced whole and never half-way: the bytes go to a new file beside it that nobody sees
// until Commit puts it in place; a symbolic link is followed and its target replaced. Anything
// else (a printer device, /dev/null, a FIFO) is written into directly, as such files are used.
// A writable file in a folder the user may not write to is written in place. Internal to the
// platform; programs use it through qvx_platform.h.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace qvx::base {

class OutputFile {
 public:
  // The file open for writing, or null with the errno value in *error. `mode` is for a file
  // that is new (an existing file keeps its own).
  static std::unique_ptr<OutputFile> Open(const std::filesystem::path& path, int* error, unsigned mode = 0666);
  ~OutputFile();  // discards what Commit did not put in place
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // 0, or the errno value of the failure. A device or FIFO that takes nothing for a minute fails
  // with ETIMEDOUT.
  int Write(const void* data, size_t size);
  // Makes the bytes durable and, for a replaced file, puts them in place. 0 or an errno value.
  int Commit();
  // True when the target is replaced at Commit; false when it is written as the bytes come.
  bool replaces() const { return replaces_; }
  // The file the bytes end up in (a symbolic link followed).
  const std::filesystem::path& target() const { return target_; }

 private:
  OutputFile() = default;
  int fd_ = -1;
  bool replaces_ = false;
  bool anonymous_ = false;     // an unnamed new file (O_TMPFILE) that Commit links in
  std::string temporary_;      // else the hidden name of the new file, when it replaces
  std::filesystem::path target_;
  bool committed_ = false;
};

// "cannot write PATH: REASON", with the reason in words a user can act on.
std::string OutputFileError(const std::filesystem::path& path, int error);

}  // namespace qvx::base
