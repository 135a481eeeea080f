// What the plug-in inserts at the core driver's PostScript injection points.
#pragma once

#include <prcomoem.h>

namespace jobscribe {

// S_OK for the points the plug-in answers (also when nothing was written there), E_NOTIMPL for
// every other point, E_FAIL without the core interface, the device object, its private device
// mode or its job state.
HRESULT DispatchInjection(PDEVOBJ pdevobj, DWORD index, IPrintCorePS2* core);

}  // namespace jobscribe
