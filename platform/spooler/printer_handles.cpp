#include "spooler/printer_handles.h"

#include <map>
#include <mutex>

#include "winbase.h"
#include "winerror.h"

namespace qvx::spooler {

namespace {

struct HandleTable {
  std::mutex mutex;
  std::map<uintptr_t, std::shared_ptr<PrinterHandle>> open;
  // Never reused, so a stale handle cannot reach a later printer. Starts well away from null and
  // from small integers a caller might pass by mistake.
  uintptr_t next = 0x51000;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

}  // namespace

HANDLE OpenHandle(PrinterHandle handle) {
  HandleTable& table = Table();
  std::lock_guard lock(table.mutex);
  const uintptr_t id = table.next;
  table.next += 4;
  table.open.emplace(id, std::make_shared<PrinterHandle>(std::move(handle)));
  return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<PrinterHandle> FindHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard lock(table.mutex);
  const auto found = table.open.find(reinterpret_cast<uintptr_t>(handle));
  if (found == table.open.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return found->second;
}

bool CloseHandleEntry(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard lock(table.mutex);
  return table.open.erase(reinterpret_cast<uintptr_t>(handle)) == 1;
}

}  // namespace qvx::spooler
