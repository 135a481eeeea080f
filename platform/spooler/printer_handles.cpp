#include "spooler/printer_handles.h"

#include "base/handle_table.h"
#include "winbase.h"
#include "winerror.h"

namespace qvx::spooler {

namespace {

// Starts well away from null and from small integers a caller might pass by mistake.
base::HandleTable<PrinterHandle>& Table() {
  static base::HandleTable<PrinterHandle> table(0x51000);
  return table;
}

}  // namespace

HANDLE OpenHandle(PrinterHandle handle) {
  return reinterpret_cast<HANDLE>(Table().Add(std::make_shared<PrinterHandle>(std::move(handle))));
}

std::shared_ptr<PrinterHandle> FindHandle(HANDLE handle) {
  std::shared_ptr<PrinterHandle> found = Table().Find(reinterpret_cast<uintptr_t>(handle));
  if (found == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return found;
}

bool CloseHandleEntry(HANDLE handle) { return Table().Remove(reinterpret_cast<uintptr_t>(handle)) != nullptr; }

}  // namespace qvx::spooler
