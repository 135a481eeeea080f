/*
 * Keeps device contexts of every kind in one handle table. A handle is reserved first and bound to
 * its context later, then looked up until ReleaseDc removes it.
 */
#include "gdi/dc_handles.h"

#include <cstdint>

#include "base/handle_table.h"

namespace qvx::gdi {
namespace {

constexpr base::HandleTable<DrawingContext> kContexts(base::HandleKind::kDeviceContext);

uintptr_t Value(HDC hdc) { return reinterpret_cast<uintptr_t>(hdc); }

}  // namespace

HDC ReserveDc() { return reinterpret_cast<HDC>(kContexts.Reserve()); }

void BindDc(HDC hdc, std::unique_ptr<DrawingContext> dc) { kContexts.Bind(Value(hdc), std::move(dc)); }

// The cast gives null both for an unknown handle and for a context of another kind.
PrinterDc* FindPrinterDc(HDC hdc) { return dynamic_cast<PrinterDc*>(FindContext(hdc)); }

DrawingContext* FindContext(HDC hdc) { return kContexts.Find(Value(hdc)).get(); }

std::shared_ptr<DrawingContext> ReleaseDc(HDC hdc) { return kContexts.Remove(Value(hdc)); }

}  // namespace qvx::gdi
