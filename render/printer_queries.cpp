#include "printer_queries.h"

#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "render_pdev.h"

namespace jobscribe {

namespace {

constexpr char PAGES_PER_SHEET[] = "%PagePerSheet";
constexpr std::string_view BOOKLET = "Booklet";

bool IsBooklet(std::string_view option, BookletMatch booklet) {
  if (option.size() != BOOKLET.size()) return false;
  if (booklet == BookletMatch::ExactCase) return option == BOOKLET;
  for (size_t i = 0; i < option.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(option[i]) != lower(BOOKLET[i])) return false;
  }
  return true;
}

// The option's leading decimal digits; saturates rather than wrapping on absurdly long numbers.
DWORD LeadingNumber(std::string_view option) {
  DWORD value = 0;
  for (const char c : option) {
    if (c < '0' || c > '9') break;
    const DWORD digit = static_cast<DWORD>(c - '0');
    if (value > (0xFFFFFFFFu - digit) / 10) return 0xFFFFFFFFu;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

DWORD QueryPagesPerSheet(PDEVOBJ pdevobj, IPrintCorePS2* core, BookletMatch booklet) {
  if (core == nullptr) return 1;
  // The request is a list of keywords: one keyword, its terminator and the list's terminator.
  char request[sizeof PAGES_PER_SHEET + 1] = {};
  std::memcpy(request, PAGES_PER_SHEET, sizeof PAGES_PER_SHEET);
  const DWORD requestLength = static_cast<DWORD>(std::strlen(PAGES_PER_SHEET) + 2);

  DWORD needed = 0;
  core->GetOptions(pdevobj, 0, request, requestLength, nullptr, 0, &needed);
  if (needed == 0) return 1;
  // One byte more than asked for, kept zero, so the reply always ends in a terminator.
  std::unique_ptr<char[]> reply(new (std::nothrow) char[needed + 1]());
  if (!reply) return 1;
  DWORD filled = 0;
  if (core->GetOptions(pdevobj, 0, request, requestLength, reply.get(), needed, &filled) != S_OK) return 1;

  // The reply pairs each feature with its option: "%PagePerSheet\0<option>\0...".
  const size_t featureLength = strnlen(reply.get(), needed);
  if (featureLength >= needed) return 1;
  const char* option = reply.get() + featureLength + 1;
  const std::string_view value(option, strnlen(option, needed - featureLength - 1));
  return IsBooklet(value, booklet) ? 1 : LeadingNumber(value);
}

bool QueryFeaturePresent(PDEVOBJ pdevobj, IPrintCorePS2* core, const char* keyword) {
  if (core == nullptr) return false;
  DWORD needed = 0;
  return core->EnumOptions(pdevobj, 0, keyword, nullptr, 0, &needed) == E_OUTOFMEMORY && needed > 0;
}

bool ManualDuplexActive(PDEVOBJ pdevobj, IPrintCorePS2* core) {
  if (pdevobj == nullptr || pdevobj->pPublicDM == nullptr) return false;
  const SHORT duplex = pdevobj->pPublicDM->dmDuplex;
  return (duplex == DMDUP_VERTICAL || duplex == DMDUP_HORIZONTAL) &&
         QueryFeaturePresent(pdevobj, core, "HasManualDuplex");
}

DWORD SheetCount(DWORD pages, DWORD pagesPerSheet) {
  if (pagesPerSheet < 1) return 1;
  return pages / pagesPerSheet + (pages % pagesPerSheet != 0 ? 1 : 0);
}

}  // namespace jobscribe
