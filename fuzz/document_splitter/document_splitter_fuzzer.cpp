// The document splitter, page scanner and recogniser of qvx print over arbitrary documents, and the
// filter that keeps a document inside PostScript over the same bytes cut into arbitrary pieces.
//
// Input: one byte that sets the piece size for the filter (1 to 256 bytes), then the document.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "document_kind.h"
#include "dsc_scanner.h"
#include "uel_filter.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckInside(const qvx::ByteRange& range, std::uint64_t size) {
  Check(range.offset <= size && range.size <= size - range.offset);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = static_cast<size_t>(data[0]) + 1;
  const std::string document(reinterpret_cast<const char*>(data + 1), size - 1);

  const qvx::Recognised kind = qvx::Recognise(document.substr(0, qvx::kRecognisedBytes));
  Check(kind.bodyOffset <= document.size());

  std::istringstream in(document);
  const qvx::DscStructure structure = qvx::ScanDsc(in, kind.bodyOffset, document.size());
  CheckInside(structure.prolog, document.size());
  CheckInside(structure.setup, document.size());
  std::uint64_t previous = 0;
  for (const qvx::DscPage& page : structure.pages) {
    CheckInside(page.range, document.size());
    Check(page.range.offset >= previous);
    previous = page.range.offset + page.range.size;
  }
  Check(!structure.trusted || !structure.pages.empty());

  qvx::UelFilter filter;
  std::string passed;
  for (size_t at = 0; at < document.size(); at += piece) passed += filter.Pass(std::string_view(document).substr(at, piece));
  passed += filter.Finish();
  Check(passed.find("\x1b%-12345X") == std::string::npos);
  Check(passed.size() <= document.size());
  return 0;
}
