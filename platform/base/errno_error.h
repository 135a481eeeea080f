// The platform's error number for a host errno value.
#pragma once

#include <windef.h>

namespace qvx::base {

DWORD ErrorFromErrno(int error);

}  // namespace qvx::base
