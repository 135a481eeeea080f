#include "document_kind.h"

namespace qvx {
namespace {

constexpr std::string_view kUel = "\x1b%-12345X";
// PDF readers look for the header this far into a file.
constexpr size_t kPdfHeaderWindow = 1024;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Skips Ctrl+D bytes, UELs and the PJL lines after them, and blank space between them.
size_t SkipJobWrapper(std::string_view head) {
  size_t at = 0;
  for (;;) {
    const std::string_view rest = head.substr(at);
    if (StartsWith(rest, "\x04")) {
      ++at;
    } else if (StartsWith(rest, kUel)) {
      at += kUel.size();
    } else if (StartsWith(rest, "@PJL")) {
      const size_t end = rest.find('\n');
      if (end == std::string_view::npos) return head.size();
      at += end + 1;
    } else if (!rest.empty() && (rest.front() == '\r' || rest.front() == '\n') && at > 0) {
      ++at;
    } else {
      return at;
    }
  }
}

}  // namespace

Recognised Recognise(std::string_view head) {
  if (head.empty()) return {DocumentKind::Empty, 0};
  const size_t body = SkipJobWrapper(head);
  if (StartsWith(head.substr(body), "%!")) return {DocumentKind::PostScript, body};
  if (head.substr(0, kPdfHeaderWindow + 5).find("%PDF-") != std::string_view::npos) return {DocumentKind::Pdf, 0};
  if (head.find('\0') != std::string_view::npos) return {DocumentKind::Binary, 0};
  return {DocumentKind::Text, 0};
}

}  // namespace qvx
