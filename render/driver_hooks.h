// The two entry points the plug-in puts in place of the core driver's: start of document and
// escapes. Whatever they do not answer themselves goes on to the core driver's own entry point.
#pragma once

#include <winddi.h>

namespace jobscribe {

// Records the document name, and for the first start of document the job id and start time,
// then passes the call on (TRUE when the core driver has no such entry). FALSE without job state.
BOOL APIENTRY StartDocHook(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);

// Answers the private escapes 0x10001 to 0x10024, QUERYESCSUPPORT and, while the job blocks
// them, the application PostScript escapes; passes everything else on. 0 without job state.
ULONG APIENTRY EscapeHook(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);

}  // namespace jobscribe
