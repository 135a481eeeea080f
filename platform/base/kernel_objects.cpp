#include "base/kernel_objects.h"

#include <winbase.h>

#include <map>
#include <mutex>

namespace qvx::base {

namespace {

struct HandleTable {
  std::mutex lock;
  std::map<uintptr_t, std::shared_ptr<KernelObject>> objects;
  uintptr_t next = 4;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

}  // namespace

DWORD KernelObject::Wait(DWORD) { return WAIT_FAILED; }

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  // Multiples of four, as on the platform; values are not reused while the process runs.
  const uintptr_t value = table.next;
  table.next += 4;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> FindHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  const auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == table.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> removed;  // destroyed outside the lock
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  const auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it == table.objects.end()) return false;
  removed = std::move(it->second);
  table.objects.erase(it);
  return true;
}

}  // namespace qvx::base

extern "C" BOOL WINAPI CloseHandle(HANDLE hObject) {
  if (qvx::base::RemoveHandle(hObject)) return TRUE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

extern "C" DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  const auto object = qvx::base::FindHandle(hHandle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  const DWORD result = object->Wait(dwMilliseconds);
  if (result == WAIT_FAILED) SetLastError(ERROR_INVALID_HANDLE);
  return result;
}
