/*
 * Holds one process-wide callback in an atomic and hands it delivery counts, dropping those that
 * come too soon after the last one reported.
 */
#include "spooler/delivery_progress.h"

#include <atomic>
#include <chrono>

#include "qvx_platform.h"

namespace qvx::spooler {

namespace {

constexpr auto kInterval = std::chrono::milliseconds(250);

std::atomic<QVX_DELIVERY_PROGRESS> callback{nullptr};

}  // namespace

void ReportSent(DWORD jobId, uint64_t sent, uint64_t total) {
  const QVX_DELIVERY_PROGRESS report = callback.load();
  if (report == nullptr) return;
  static thread_local std::chrono::steady_clock::time_point last;
  const auto now = std::chrono::steady_clock::now();
  // The time is kept per thread, so jobs on one thread share the limit; the closing report skips
  // the wait.
  if (sent < total && now - last < kInterval) return;
  last = now;
  report(jobId, sent, total);
}

}  // namespace qvx::spooler

DECLSPEC_EXPORT void WINAPI QvxSetDeliveryProgress(QVX_DELIVERY_PROGRESS pfnProgress) {
  qvx::spooler::callback.store(pfnProgress);
}
