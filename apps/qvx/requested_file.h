// Files the commands write on request (-o FILE), all written one way.
#pragma once

#include <cstddef>
#include <string>

namespace qvx {

// Writes the bytes to `path`: a regular file (or a symbolic link to one) is replaced in one step,
// so that a failure leaves whatever it held before; a device or FIFO is written into. `mode` is
// for a file that is new. Throws Failure with the cause in words a user can act on.
void WriteRequestedFile(const std::string& path, const void* data, size_t size, unsigned mode);

}  // namespace qvx
