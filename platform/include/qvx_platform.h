// The platform's own interface for programs: services the published API does not offer, named
// with the Qvx prefix. Plug-ins never use it.
#pragma once

#include "windef.h"

// A job whose process ended before the job was done, reported with JOB_STATUS_ERROR: it can be
// removed, and resent when all of its bytes were spooled. A bit no published job status uses.
#define QVX_JOB_STATUS_INTERRUPTED 0x40000000

// Asks the print job under way in this process to stop: spooling and sending see the request and
// end the job (a job being printed is removed; a job being resent keeps its bytes). Safe to call
// from a signal handler.
DECLSPEC_EXPORT void WINAPI QvxRequestCancel(void);

// The file a job was written into instead of its printer's port (qvx print -o), as UTF-16 with a
// terminator: FALSE with ERROR_INSUFFICIENT_BUFFER and *pcchNeeded when cchBuf is too small, and
// an empty text for a job sent to its printer.
DECLSPEC_EXPORT BOOL WINAPI QvxGetJobOutputFile(HANDLE hPrinter, DWORD JobId, LPWSTR pBuf, DWORD cchBuf,
                                                LPDWORD pcchNeeded);

// Told, now and then while a job goes to its port, how many of its bytes the port has taken.
typedef void(WINAPI* QVX_DELIVERY_PROGRESS)(DWORD JobId, ULONGLONG BytesSent, ULONGLONG BytesTotal);
// One callback for the process; null stops the reports.
DECLSPEC_EXPORT void WINAPI QvxSetDeliveryProgress(QVX_DELIVERY_PROGRESS pfnProgress);

// A file a program writes on request (an -o FILE): a regular file (or a name not yet there, or a
// symbolic link to one) is replaced whole at QvxCommitOutputFile, never half-way; a device or FIFO
// is written into directly. Paths are UTF-8; failures return an errno value.
typedef struct QvxOutputFile QvxOutputFile;
// Null with the errno value in *pError. Mode is for a file that is new.
DECLSPEC_EXPORT QvxOutputFile* WINAPI QvxOpenOutputFile(const char* pPath, unsigned Mode, int* pError);
DECLSPEC_EXPORT int WINAPI QvxWriteOutputFile(QvxOutputFile* pFile, const void* pData, size_t cbData);
// Puts the file in place and frees pFile: 0 or an errno value.
DECLSPEC_EXPORT int WINAPI QvxCommitOutputFile(QvxOutputFile* pFile);
// Frees pFile, leaving the target as it was (a device keeps what it was sent).
DECLSPEC_EXPORT void WINAPI QvxDiscardOutputFile(QvxOutputFile* pFile);
// "cannot write PATH: REASON", in words a user can act on, into pBuf (UTF-8, cut to cbBuf).
DECLSPEC_EXPORT void WINAPI QvxDescribeOutputError(const char* pPath, int Error, char* pBuf, size_t cbBuf);

// The folder below which the platform keeps its state (QVX_ROOT), as UTF-8 with a terminator: the
// size it needs, which is more than cbBuf when it did not fit.
DECLSPEC_EXPORT DWORD WINAPI QvxGetStateRoot(char* pBuf, DWORD cbBuf);
