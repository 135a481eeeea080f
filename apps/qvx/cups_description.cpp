/*
 * Rewrites a printer's PPD into one for a CUPS queue and appends the driver's settings to it.
 * libcups first reads the file to tell which features the printer has; then the text is copied
 * line by line, with the CUPS filter lines taken out and the queue's own put in. The options that
 * follow are limited to those features. Watermarks appear both as choices of options and as
 * encoded fields at the end, tied together by their keyword, so the keywords are made once and
 * reused.
 */
#include "cups_description.h"

#include "cups_ppd.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>

#include "command.h"
#include "queue_options.h"

namespace qvx {

namespace {

using cups::Needs;
using cups::QueueChoice;
using cups::QueueOption;

struct PpdCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};

// Which of the plug-ins' features the printer's description offers, as Panelkit asks for them.
struct Offered {
  bool faxCard = false;
  bool heldJobs = false;
  bool keepPrevious = false;
  bool manualColor = false;

  bool Has(Needs needs) const {
    switch (needs) {
      case Needs::Always:
        return true;
      case Needs::FaxCard:
        return faxCard;
      case Needs::HeldJobs:
        return heldJobs;
      case Needs::KeepPrevious:
        return keepPrevious;
      case Needs::ManualColor:
        return manualColor;
    }
    return false;
  }
};

Offered ReadOffered(const std::filesystem::path& file) {
  std::unique_ptr<ppd_file_t, PpdCloser> ppd(ppdOpenFile(file.c_str()));
  if (!ppd) throw Failure(file.string() + ": not a printer description libcups can read");
  const auto defined = [&](const char* keyword) { return ppdFindOption(ppd.get(), keyword) != nullptr; };
  // A fax card counts when the PPD's default for FaxCard is "True"; for the other three it is
  // enough that the keyword exists as an option, whatever its default.
  const ppd_option_t* fax = ppdFindOption(ppd.get(), "FaxCard");
  return {fax != nullptr && std::string_view(fax->defchoice) == "True", defined("HasPrintandHold"),
          defined("HasKeepPreviousPHJobs"), defined("HasManualColorCorrection")};
}

// A translation string in the description's ISOLatin1: characters it cannot hold literally go
// as hexadecimal, those beyond Latin-1 as '?'.
std::string Label(std::string_view utf8) {
  std::string label;
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned code = static_cast<unsigned char>(utf8[i]);
    // A two-byte sequence is decoded, a longer one becomes a single '?'. For é, the bytes C3 A9
    // give (0x03 << 6) | 0x29 = 0xE9.
    if (code >= 0xC0 && code < 0xE0 && i + 1 < utf8.size()) {
      code = ((code & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
    } else if (code >= 0x80) {
      while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) ++i;
      code = '?';
    }
    // ':', '<', '>' and '"' have a meaning in PPD syntax, so they are written in hexadecimal too:
    // "A:B" becomes "A<3A>B", and é becomes "<E9>".
    if (code < 0x20 || code == ':' || code == '<' || code == '>' || code == '"' || code >= 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "<%02X>", code & 0xFF);
      label += hex;
    } else {
      label += static_cast<char>(code);
    }
  }
  return label;
}

// An option keyword for a watermark name: letters, digits, '-', '_' and '.', at most 40
// characters, different from every keyword given before.
std::string Keyword(std::string_view name, std::set<std::string>* taken) {
  std::string keyword;
  for (char c : name) {
    const bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    keyword += plain ? c : '_';
  }
  // Cutting at 36 leaves room for a number within the 40 characters. Different names can give the
  // same keyword: "Draft 1" and "Draft_1" both give "Draft_1", and the second one becomes
  // "Draft_12".
  keyword = keyword.substr(0, 36);
  if (keyword.empty()) keyword = "W";
  std::string unique = keyword;
  for (int n = 2; !taken->insert(unique).second; ++n) unique = keyword + std::to_string(n);
  return unique;
}

// A watermark's fields as "field=value" lines, in hexadecimal (so that any text survives the
// description's quoting), broken into lines of 64 digits.
std::string EncodedFields(const QueueWatermark& watermark) {
  std::string lines;
  for (const auto& [field, value] : watermark.fields) lines += field + "=" + value + "\n";
  std::string encoded;
  for (size_t i = 0; i < lines.size(); ++i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(lines[i]));
    encoded += hex;
    // 32 bytes make 64 digits, so the break comes after index 31, 63 and so on; the last byte gets
    // none.
    if (i % 32 == 31 && i + 1 < lines.size()) encoded += "\n";
  }
  return encoded;
}

void WriteOption(std::ostream& out, const QueueOption& option,
                 const std::vector<std::pair<std::string, std::string>>& extra, const Offered& offered) {
  // Two choices led by False make a Boolean, which a print dialog can show as a check box. The
  // test looks at the full list, before choices the printer lacks are left out.
  const bool boolean = option.choices.size() == 2 && option.choices[0].keyword == "False";
  out << "*OpenUI *" << option.keyword << "/" << option.label << ": " << (boolean ? "Boolean" : "PickOne") << "\n";
  out << "*OrderDependency: 100 AnySetup *" << option.keyword << "\n";
  out << "*Default" << option.keyword << ": " << option.defaultChoice << "\n";
  for (const QueueChoice& choice : option.choices)
    if (offered.Has(choice.needs))
      out << "*" << option.keyword << " " << choice.keyword << "/" << choice.label << ": \"\"\n";
  for (const auto& [keyword, label] : extra)
    out << "*" << option.keyword << " " << keyword << "/" << label << ": \"\"\n";
  out << "*CloseUI: *" << option.keyword << "\n";
  if (option.customLength > 0) {
    // Lets the user type a text instead of picking a choice; 1 and customLength are the shortest
    // and longest text accepted.
    out << "*Custom" << option.keyword << " True/" << option.label << ": \"\"\n";
    out << "*ParamCustom" << option.keyword << " Text/" << option.label << ": 1 string 1 " << option.customLength
        << "\n";
  }
}

// "*cupsFilter" also matches "*cupsFilter2", so either form of the printer's own filters is
// dropped.
bool IsFilterLine(std::string_view line) {
  return line.starts_with("*cupsFilter") || line.starts_with("*cupsJobPassword") || line.starts_with("*cupsPreFilter");
}

}  // namespace

std::string MakeQueueDescription(const std::filesystem::path& printerDescription,
                                 const std::vector<QueueWatermark>& watermarks) {
  const Offered offered = ReadOffered(printerDescription);
  std::ifstream in(printerDescription, std::ios::binary);
  std::ostringstream out;
  bool filterWritten = false;
  for (std::string line; std::getline(in, line);) {
    // A PPD with CRLF line ends leaves '\r' at the end of each line; it is removed so that the
    // copied lines end like the added ones.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (IsFilterLine(line)) continue;
    out << line << "\n";
    // The queue's own lines go right after the file's identification, before any option.
    if (!filterWritten && line.starts_with("*PCFileName:")) {
      // CUPS' own filters write vnd.cups-pdf and vnd.cups-postscript (imagetopdf for a picture):
      // taken as they are, or CUPS would reach PDF through a raster of this printer and back.
      for (const char* type : {"application/pdf", "application/vnd.cups-pdf", "application/postscript",
                               "application/vnd.cups-postscript", "text/plain"})
        out << "*cupsFilter2: \"" << type << " " << cups::kJobType << " 0 " << cups::kFilterName << "\"\n";
      // The PIN of a confidential job is the job's password: four digits.
      if (offered.heldJobs) out << "*cupsJobPassword: \"1111\"\n";
      filterWritten = true;
    }
  }
  if (!filterWritten) throw Failure(printerDescription.string() + ": the printer description has no *PCFileName");

  // The no-watermark choice is reserved first, so a watermark of that name gets a number instead
  // of clashing with it. library keeps the order of watermarks: library[i] is the keyword and
  // label of watermarks[i], which the last loop relies on.
  std::set<std::string> taken{std::string(cups::kNoWatermarkChoice)};
  std::vector<std::pair<std::string, std::string>> library;
  for (const QueueWatermark& watermark : watermarks)
    library.emplace_back(Keyword(watermark.name, &taken), Label(watermark.name));

  out << "\n*% The driver's own settings, which the queue's filter gives the plug-ins.\n";
  out << "*OpenGroup: QvxDriver/Driver Settings\n";
  for (const QueueOption& option : cups::QueueOptions()) {
    if (!offered.Has(option.needs)) continue;
    // Both watermark options list the same library, after their own fixed choices.
    const bool listsLibrary = option.keyword == cups::kWatermarkOption || option.keyword == cups::kWatermarkOtherOption;
    WriteOption(out, option, listsLibrary ? library : std::vector<std::pair<std::string, std::string>>{}, offered);
  }
  out << "*CloseGroup: QvxDriver\n";
  for (size_t i = 0; i < watermarks.size(); ++i)
    out << "*" << cups::kWatermarkFieldsAttribute << " " << library[i].first << ": \"" << EncodedFields(watermarks[i])
        << "\"\n*End\n";
  return out.str();
}

}  // namespace qvx
