// The process's table of kernel object handles (files, processes), shared by every piece of the
// platform that hands out handles CloseHandle and WaitForSingleObject accept.
#pragma once

#include <windef.h>

#include <memory>

namespace qvx::base {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED; objects that cannot be waited on fail.
  virtual DWORD Wait(DWORD milliseconds);
};

// A new handle for the object; never null nor INVALID_HANDLE_VALUE.
HANDLE AddHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> FindHandle(HANDLE handle);
// Removes the handle; false when it is not in the table. The object lives on while in use.
bool RemoveHandle(HANDLE handle);

template <typename T>
std::shared_ptr<T> FindHandleOf(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(FindHandle(handle));
}

}  // namespace qvx::base
