// The descriptor behind a file handle, for the platform's own use (standard streams of new
// processes). Internal to the platform.
#pragma once

#include <windef.h>

namespace qvx::base {

// -1 when the handle is not an open file.
int FileDescriptorOf(HANDLE handle);

}  // namespace qvx::base
