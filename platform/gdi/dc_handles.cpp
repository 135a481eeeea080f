#include "gdi/dc_handles.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace qvx::gdi {
namespace {

struct Table {
  std::mutex lock;
  std::map<uintptr_t, std::unique_ptr<DrawingContext>> contexts;
  uintptr_t next = 0x4D0001;
};

Table& Contexts() {
  static Table table;
  return table;
}

}  // namespace

HDC ReserveDc() {
  Table& table = Contexts();
  std::lock_guard guard(table.lock);
  return reinterpret_cast<HDC>(table.next++);
}

void BindDc(HDC hdc, std::unique_ptr<DrawingContext> dc) {
  Table& table = Contexts();
  std::lock_guard guard(table.lock);
  table.contexts[reinterpret_cast<uintptr_t>(hdc)] = std::move(dc);
}

PrinterDc* FindDc(HDC hdc) { return dynamic_cast<PrinterDc*>(FindContext(hdc)); }

DrawingContext* FindContext(HDC hdc) {
  Table& table = Contexts();
  std::lock_guard guard(table.lock);
  const auto found = table.contexts.find(reinterpret_cast<uintptr_t>(hdc));
  return found == table.contexts.end() ? nullptr : found->second.get();
}

std::unique_ptr<DrawingContext> ReleaseDc(HDC hdc) {
  Table& table = Contexts();
  std::lock_guard guard(table.lock);
  const auto found = table.contexts.find(reinterpret_cast<uintptr_t>(hdc));
  if (found == table.contexts.end()) return nullptr;
  std::unique_ptr<DrawingContext> dc = std::move(found->second);
  table.contexts.erase(found);
  return dc;
}

}  // namespace qvx::gdi
