// Print processors: the names a printer can be set to use.
#include "spooler/api_support.h"
#include "spooler/info_packer.h"
#include "spooler/spool_records.h"
#include "winspool.h"

using namespace qvx::spooler;

// Registers a print processor name. The checks run in order, so the first bad argument decides the
// error, and nothing is stored until all of them pass. The path is kept as given and is not
// checked here.
extern "C" BOOL WINAPI AddPrintProcessorW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pPathName,
                                          LPWSTR pPrintProcessorName) {
  if (!IsLocalServer(pName)) return Fail(ERROR_INVALID_NAME);
  if (!IsOurEnvironment(pEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
  if (View(pPrintProcessorName).empty()) return Fail(ERROR_INVALID_PARAMETER);
  // The record gets kEnvironment rather than the caller's text, so that deleting and listing,
  // which also ask by kEnvironment, look under the same key.
  const DWORD added = InsertPrintProcessor({pPrintProcessorName, kEnvironment, std::u16string(View(pPathName))});
  return added == ERROR_SUCCESS ? TRUE : Fail(added);
}

extern "C" BOOL WINAPI DeletePrintProcessorW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pPrintProcessorName) {
  if (!IsLocalServer(pName)) return Fail(ERROR_INVALID_NAME);
  if (!IsOurEnvironment(pEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
  if (View(pPrintProcessorName).empty()) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD deleted = DeletePrintProcessorRecord(pPrintProcessorName, kEnvironment);
  return deleted == ERROR_SUCCESS ? TRUE : Fail(deleted);
}

extern "C" BOOL WINAPI EnumPrintProcessorsW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pPrintProcessorInfo,
                                            DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  // Both counters are required up front because they are zeroed next, which leaves no stale counts
  // behind when a later check fails.
  if (pcbNeeded == nullptr || pcReturned == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *pcbNeeded = 0;
  *pcReturned = 0;
  if (!IsLocalServer(pName)) return Fail(ERROR_INVALID_NAME);
  if (!IsOurEnvironment(pEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  std::vector<PrintProcessorRecord> processors;
  if (const DWORD listed = ListPrintProcessors(kEnvironment, &processors); listed != ERROR_SUCCESS) return Fail(listed);
  const BOOL packed = PackInfo(sizeof(PRINTPROCESSOR_INFO_1W), processors.size(),
                               Filling<PRINTPROCESSOR_INFO_1W>([&](InfoPacker& p, size_t i, PRINTPROCESSOR_INFO_1W& info) {
                                 info.pName = p.String(processors[i].name);
                               }),
                               pPrintProcessorInfo, cbBuf, pcbNeeded);
  // The count is set only after packing succeeded. With three records it becomes 3, and on failure
  // it stays 0, so that a caller looping over the count reads no entries.
  if (packed) *pcReturned = DWORD(processors.size());
  return packed;
}
