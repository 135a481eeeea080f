// What qvx printer, driver and job share: spooler errors in words and answers in the spooler's
// size-then-data protocol.
#pragma once

#include <winbase.h>
#include <winspool.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {

// A string field of a spooler answer as UTF-8; null is empty.
std::string Text(LPCWSTR text);

// The spooler's error code in words.
std::string SpoolerError(DWORD code);

// The platform's state folder.
std::string StateRootText();

// Why a printer of that name could not be opened.
std::string PrinterOpenError(const std::string& name, DWORD code);

// The answer of a query in the spooler's buffer protocol; Failure naming `what` when it fails.
class SpoolerAnswer {
 public:
  using Query = std::function<BOOL(LPBYTE buffer, DWORD size, LPDWORD needed)>;
  SpoolerAnswer(const std::string& what, const Query& query);
  template <class T>
  const T* as() const {
    return reinterpret_cast<const T*>(storage_.data());
  }

 private:
  std::vector<uint64_t> storage_;
};

// Every printer's level-2 information.
struct PrinterList {
  PrinterList();
  DWORD count = 0;
  SpoolerAnswer answer;
  const PRINTER_INFO_2W& operator[](DWORD i) const { return answer.as<PRINTER_INFO_2W>()[i]; }
};

}  // namespace qvx
