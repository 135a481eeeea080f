// The sheet's working copy of the job's private settings, shared by the pages of one sheet.
#pragma once

#include "sheet_context.h"

namespace panelkit {

// source into the context's workDevmode; blockPostScriptEscapes keeps the working copy's value.
void CopyToWorkDevmode(SheetContext* context, const PluginDevmode* source);
// workDevmode into the job's record (pOEMDM of the sheet's parameters), whose
// blockPostScriptEscapes survives. Nothing without a context, parameters or record.
void CopyFromWorkDevmode(SheetContext* context);

}  // namespace panelkit
