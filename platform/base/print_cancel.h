// A request to stop the print job under way, made from a signal handler (Ctrl+C, SIGTERM): the
// spooler's long waits and copies see it and end the job instead of finishing it. Internal to the
// platform; programs make the request through qvx_platform.h.
#pragma once

namespace qvx::base {

// Async-signal-safe.
void RequestCancel() noexcept;
bool CancelRequested() noexcept;

}  // namespace qvx::base
