/*
 * Keeps one flag that a signal handler sets and long-running work polls; nothing here clears it,
 * so a request stays in force.
 */
#include "base/print_cancel.h"

#include <atomic>

#include "qvx_platform.h"

namespace qvx::base {

namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the request is made from signal handlers");

}  // namespace

void RequestCancel() noexcept { requested.store(true); }
bool CancelRequested() noexcept { return requested.load(); }

}  // namespace qvx::base

DECLSPEC_EXPORT void WINAPI QvxRequestCancel(void) { qvx::base::RequestCancel(); }
