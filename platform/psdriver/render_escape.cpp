// The core driver's own escapes: PostScript passthrough into the current page and PostScript
// injected at the job's injection points.
#include <printoem.h>

#include <cstring>
#include <string>

#include "psdriver/pdev.h"

namespace qvx::psdriver {
namespace {

bool Answers(ULONG escape) {
  switch (escape) {
    case QUERYESCSUPPORT:
    case PASSTHROUGH:
    case POSTSCRIPT_DATA:
    case POSTSCRIPT_PASSTHROUGH:
    case POSTSCRIPT_INJECTION:
      return true;
    default:
      return false;
  }
}

}  // namespace

ULONG PsDevice::CoreEscape(ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG /*cjOut*/, PVOID /*pvOut*/) {
  const auto* in = static_cast<const BYTE*>(pvIn);
  switch (iEsc) {
    case QUERYESCSUPPORT: {
      if (in == nullptr || cjIn < sizeof(DWORD)) return 0;
      DWORD code;
      std::memcpy(&code, in, sizeof code);
      return Answers(code) ? 1 : 0;
    }
    case PASSTHROUGH:
    case POSTSCRIPT_DATA:
    case POSTSCRIPT_PASSTHROUGH: {
      // A 16-bit byte count, then the bytes; they belong to the page being drawn, or between
      // pages to the document (a document's prolog, in effect for the pages after it).
      if (in == nullptr || cjIn < sizeof(WORD) || writer_ == nullptr || writer_->Ended()) return 0;
      WORD count;
      std::memcpy(&count, in, sizeof count);
      if (count > cjIn - sizeof(WORD)) return 0;
      const std::string_view bytes(reinterpret_cast<const char*>(in + sizeof(WORD)), count);
      if (writer_->InPage()) {
        writer_->Write(bytes);
      } else {
        writer_->WriteBetweenPages(bytes);
      }
      return count;
    }
    case POSTSCRIPT_INJECTION: {
      PSINJECTDATA header;
      if (in == nullptr || cjIn < sizeof header || writer_ == nullptr) return 0;
      std::memcpy(&header, in, sizeof header);
      if (header.DataBytes > cjIn - sizeof header) return 0;
      // PostScript for a point already written would never reach the job: refused.
      return writer_->AddInjection(header.InjectionPoint, header.PageNumber,
                                   std::string(reinterpret_cast<const char*>(in + sizeof header), header.DataBytes))
                 ? 1
                 : 0;
    }
    default:
      return 0;
  }
}

}  // namespace qvx::psdriver
