#include "gdi/dc_handles.h"

#include <cstdint>

#include "base/handle_table.h"

namespace qvx::gdi {
namespace {

// Odd values, so that no context handle equals a graphics object's handle (multiples of four).
base::HandleTable<DrawingContext>& Contexts() {
  static base::HandleTable<DrawingContext> table(0x4D0001);
  return table;
}

uintptr_t Value(HDC hdc) { return reinterpret_cast<uintptr_t>(hdc); }

}  // namespace

HDC ReserveDc() { return reinterpret_cast<HDC>(Contexts().Reserve()); }

void BindDc(HDC hdc, std::unique_ptr<DrawingContext> dc) { Contexts().Bind(Value(hdc), std::move(dc)); }

PrinterDc* FindDc(HDC hdc) { return dynamic_cast<PrinterDc*>(FindContext(hdc)); }

DrawingContext* FindContext(HDC hdc) { return Contexts().Find(Value(hdc)).get(); }

std::shared_ptr<DrawingContext> ReleaseDc(HDC hdc) { return Contexts().Remove(Value(hdc)); }

}  // namespace qvx::gdi
