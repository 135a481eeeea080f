// How far a job's delivery has come, for the program that registered to hear it
// (QvxSetDeliveryProgress in qvx_platform.h).
#pragma once

#include <cstdint>

#include "windef.h"

namespace qvx::spooler {

// Tells the registered callback, at most a few times a second and always at the end.
void ReportSent(DWORD jobId, uint64_t sent, uint64_t total);

}  // namespace qvx::spooler
