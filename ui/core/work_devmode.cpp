#include "work_devmode.h"

#include "devmode_validation.h"

namespace panelkit {

namespace {

// Every field but blockPostScriptEscapes, which belongs to the job and never travels with the
// page's edits; the texts end inside their capacity, as every copy of the record does.
void CopyRecord(PluginDevmode& target, const PluginDevmode& source) {
  const BOOL kept = target.blockPostScriptEscapes;
  target = source;
  target.blockPostScriptEscapes = kept;
  TerminateDevmodeTexts(target);
}

}  // namespace

void CopyToWorkDevmode(SheetContext* context, const PluginDevmode* source) {
  if (context == nullptr || source == nullptr) return;
  CopyRecord(context->workDevmode, *source);
}

void CopyFromWorkDevmode(SheetContext* context) {
  if (context == nullptr || context->sheetParams == nullptr || context->sheetParams->pOEMDM == nullptr) return;
  CopyRecord(*static_cast<PluginDevmode*>(context->sheetParams->pOEMDM), context->workDevmode);
}

}  // namespace panelkit
