#include "job_output.h"

#include <winbase.h>
#include <winspool.h>

#include <iterator>

#include "plugin_devmode.h"

namespace jobscribe {

namespace {

constexpr size_t PATH_CAPACITY = sizeof(PluginDevmode::outputFilePath) / sizeof(WCHAR);

// The output file's path, cut to the field's capacity whatever the record holds.
void CopyPath(const PluginDevmode& devmode, WCHAR (&path)[PATH_CAPACITY]) {
  size_t i = 0;
  for (; i + 1 < std::size(path) && devmode.outputFilePath[i] != 0; ++i) path[i] = devmode.outputFilePath[i];
  path[i] = 0;
}

// The file ready for appending a block, or INVALID_HANDLE_VALUE.
HANDLE OpenOutputFile(const PluginDevmode& devmode, DWORD& fileCreated) {
  WCHAR path[PATH_CAPACITY];
  CopyPath(devmode, path);
  if (fileCreated == 0) {
    // Only the first block starts the file afresh, even when creating it fails.
    fileCreated = 1;
    return CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  // A block written anywhere but at the end would overwrite the job's earlier bytes.
  LONG high = 0;
  SetLastError(NO_ERROR);
  if (SetFilePointer(file, 0, &high, FILE_END) == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

HRESULT WriteToFile(const PluginDevmode& devmode, PVOID pBuf, DWORD cbBuffer, PDWORD pcbWritten, DWORD& fileCreated) {
  HANDLE file = OpenOutputFile(devmode, fileCreated);
  if (file == INVALID_HANDLE_VALUE) return S_FALSE;
  DWORD written = 0;
  const BOOL wrote = WriteFile(file, pBuf, cbBuffer, &written, nullptr);
  CloseHandle(file);
  if (!wrote) {
    // A job cut short is no job: the partial file goes (a device or FIFO keeps what it was sent),
    // and later blocks find no file to append to.
    WCHAR path[PATH_CAPACITY];
    CopyPath(devmode, path);
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DEVICE) == 0) DeleteFileW(path);
    return S_FALSE;
  }
  *pcbWritten = written;
  return S_OK;
}

}  // namespace

HRESULT WriteJobOutput(PDEVOBJ pdevobj, PVOID pBuf, DWORD cbBuffer, PDWORD pcbWritten, DWORD& fileCreated) {
  if (pdevobj == nullptr) return pBuf == nullptr && cbBuffer == 0 ? S_OK : S_FALSE;
  if (pBuf == nullptr || pcbWritten == nullptr || pdevobj->pOEMDM == nullptr || pdevobj->pPublicDM == nullptr ||
      pdevobj->hPrinter == nullptr)
    return S_FALSE;
  *pcbWritten = 0;
  const auto& devmode = *static_cast<const PluginDevmode*>(pdevobj->pOEMDM);
  if (devmode.suppressOutput != 0) return S_OK;
  if (devmode.outputOption == OutputOption::File || devmode.outputOption == OutputOption::Eps)
    return WriteToFile(devmode, pBuf, cbBuffer, pcbWritten, fileCreated);
  return ::WritePrinter(pdevobj->hPrinter, pBuf, cbBuffer, pcbWritten) ? S_OK : S_FALSE;
}

}  // namespace jobscribe
