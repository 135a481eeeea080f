/*
 * Writes a buffer through an output file that is opened, written and then committed, or discarded
 * after a failed write, and turns an error from any step into a Failure.
 */
#include "requested_file.h"

#include <qvx_platform.h>

#include "command.h"

namespace qvx {

void WriteRequestedFile(const std::string& path, const void* data, size_t size, unsigned mode) {
  int error = 0;
  QvxOutputFile* file = QvxOpenOutputFile(path.c_str(), mode, &error);
  if (file != nullptr) {
    error = QvxWriteOutputFile(file, data, size);
    if (error == 0)
      error = QvxCommitOutputFile(file);
    else
      QvxDiscardOutputFile(file);
  }
  if (error != 0) {
    char message[1024];
    QvxDescribeOutputError(path.c_str(), error, message, sizeof message);
    throw Failure(message);
  }
}

}  // namespace qvx
