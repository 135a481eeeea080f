/*
 * Keeps the open printer handles in one table: OpenHandle adds the state and returns its key as a
 * HANDLE, and the other two functions turn that HANDLE back into the key.
 */
#include "spooler/printer_handles.h"

#include "base/handle_table.h"
#include "winbase.h"
#include "winerror.h"

namespace qvx::spooler {

namespace {

constexpr base::HandleTable<PrinterHandle> kTable(base::HandleKind::kPrinter);

}  // namespace

HANDLE OpenHandle(PrinterHandle handle) {
  return reinterpret_cast<HANDLE>(kTable.Add(std::make_shared<PrinterHandle>(std::move(handle))));
}

std::shared_ptr<PrinterHandle> FindHandle(HANDLE handle) {
  // The shared pointer keeps the state alive for its holder.
  std::shared_ptr<PrinterHandle> found = kTable.Find(reinterpret_cast<uintptr_t>(handle));
  if (found == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return found;
}

bool CloseHandleEntry(HANDLE handle) { return kTable.Remove(reinterpret_cast<uintptr_t>(handle)) != nullptr; }

}  // namespace qvx::spooler
