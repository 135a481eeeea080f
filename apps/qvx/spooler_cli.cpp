/*
 * Wraps spooler calls for the commands: null strings become empty, error codes become words, and
 * SpoolerAnswer runs the usual two-step query, first without a buffer to learn the size and then
 * with one. PrinterList passes EnumPrintersW through that query.
 */
#include "text_codes.h"
#include "spooler_cli.h"

#include "command.h"
#include "reg_data.h"

namespace qvx {

std::string Text(LPCWSTR text) { return text == nullptr ? std::string() : ToUtf8(text); }

std::string SpoolerError(DWORD code) {
  switch (code) {
    case ERROR_INVALID_PRINTER_NAME:
      return "no such printer";
    case ERROR_PRINTER_ALREADY_EXISTS:
      return "a printer of that name exists already";
    case ERROR_UNKNOWN_PRINTER_DRIVER:
      return "no such driver";
    case ERROR_PRINTER_DRIVER_IN_USE:
      return "the driver is in use";
    case ERROR_UNKNOWN_PORT:
      return "not a port: use file:PATH, socket://HOST[:PORT] or cups:QUEUE";
    case ERROR_WRITE_FAULT:
      return "the port failed";
    case ERROR_INVALID_PRINTER_STATE:
      return "the job has no bytes left to send";
    case ERROR_CANTOPEN:
    case ERROR_CANTREAD:
    case ERROR_CANTWRITE:
      return "the spool database cannot be used";
    default:
      return "spooler error " + std::to_string(code);
  }
}

SpoolerAnswer::SpoolerAnswer(const std::string& what, const Query& query) {
  DWORD needed = 0;
  // Success without a buffer means there is nothing to return, so the storage is left as it is.
  if (query(nullptr, 0, &needed)) return;
  for (;;) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) throw Failure(what + ": " + SpoolerError(GetLastError()));
    // Elements of 8 bytes keep the buffer aligned for structures that hold pointers. The + 1
    // covers the remainder: 20 bytes needed give 3 elements, 24 bytes.
    storage_.assign(needed / sizeof(uint64_t) + 1, 0);
    // The answer may have grown between the two calls: ask again with the new size.
    if (query(reinterpret_cast<LPBYTE>(storage_.data()), DWORD(storage_.size() * sizeof(uint64_t)), &needed)) return;
  }
}

PrinterList::PrinterList()
    : answer("listing printers", [this](LPBYTE buffer, DWORD size, LPDWORD needed) {
        return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer, size, needed, &count);
      }) {}

}  // namespace qvx
