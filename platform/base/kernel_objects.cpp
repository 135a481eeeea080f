/*
 * Gives kernel objects their handles and finds them again through one typed view of the shared
 * handle space. CloseHandle takes the entry out, while WaitForSingleObject looks the object up and
 * lets its own Wait decide the result. Both report a handle that names no kernel object as
 * ERROR_INVALID_HANDLE.
 */
#include "base/kernel_objects.h"

#include <winbase.h>

#include "base/handle_table.h"

namespace qvx::base {

namespace {

constexpr HandleTable<KernelObject> kTable(HandleKind::kKernelObject);

}  // namespace

DWORD KernelObject::Wait(DWORD) { return WAIT_FAILED; }

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  return reinterpret_cast<HANDLE>(kTable.Add(std::move(object)));
}

std::shared_ptr<KernelObject> FindHandle(HANDLE handle) { return kTable.Find(reinterpret_cast<uintptr_t>(handle)); }

bool RemoveHandle(HANDLE handle) { return kTable.Remove(reinterpret_cast<uintptr_t>(handle)) != nullptr; }

}  // namespace qvx::base

extern "C" BOOL WINAPI CloseHandle(HANDLE hObject) {
  if (qvx::base::RemoveHandle(hObject)) return TRUE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

extern "C" DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  // This reference keeps the object alive if another thread closes the handle during the wait.
  const auto object = qvx::base::FindHandle(hHandle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  const DWORD result = object->Wait(dwMilliseconds);
  if (result == WAIT_FAILED) SetLastError(ERROR_INVALID_HANDLE);
  return result;
}
