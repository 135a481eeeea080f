// The PJL wrapper of every job: the job start at the beginning of the stream, the job settings
// just before the PostScript begins, and the job end after it. Each line goes through its own
// line buffer; none of the steps reports failure.
#pragma once

#include <prcomoem.h>

namespace jobscribe {

// UEL, "@PJL JOB", the job information line (user, host, account) and the job name.
void WriteJobStart(PDEVOBJ pdevobj, IPrintCorePS2* core);
// Fax or hold commands, colour settings, the ready message and the switch to PostScript.
void WriteJobSettings(PDEVOBJ pdevobj, IPrintCorePS2* core);
// The empty ready message, "@PJL EOJ" and the closing UEL.
void WriteJobEnd(PDEVOBJ pdevobj, IPrintCorePS2* core);

}  // namespace jobscribe
