/*
 * Parses a description's text into keyword entries and returns the first fault found in them, or
 * nothing. An unclosed quote ends the work during parsing, before the other checks run. One pass
 * then gathers the paper sizes, and a second holds the printable areas against them and searches
 * the other values for code that would end the job early. Because of this order, a bad paper size
 * on a late line is reported before a bad area on an earlier one.
 */
#include "spooler/description_check.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <vector>

namespace qvx::spooler {

namespace {

// The largest paper side taken, in points (200 inches).
constexpr double kLargestSide = 14400;

struct Entry {
  size_t line = 0;
  std::string keyword;  // without the '*'
  std::string option;   // before any '/' translation
  std::string value;    // a quoted value without its quotes, else the text after ':'
};

std::string Fault(size_t line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The numbers of a value such as "612 792"; none when it holds anything else.
std::optional<std::vector<double>> Numbers(std::string_view text) {
  std::vector<double> numbers;
  size_t at = 0;
  while (at < text.size()) {
    if (std::isspace(static_cast<unsigned char>(text[at]))) {
      ++at;
      continue;
    }
    double number = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), number);
    // from_chars also reads "inf" and "nan"; a NaN would pass the size tests below, as each
    // comparison with it is false.
    if (error != std::errc() || !std::isfinite(number)) return std::nullopt;
    numbers.push_back(number);
    // Goes on where the number stopped: "612x" gives 612, then fails at the x. Blank text gives an
    // empty list, so callers check the count.
    at = size_t(end - text.data());
  }
  return numbers;
}

bool HasUniversalExit(std::string_view code) {
  if (code.find("\x1b%-12345X") != std::string_view::npos) return true;
  // In a quoted value the escape is usually written in hexadecimal: <1B>.
  for (size_t at = code.find('<'); at != std::string_view::npos; at = code.find('<', at + 1)) {
    const std::string_view rest = code.substr(at);
    // The length test also keeps substr(4, 8) in range; the eight characters after the escape must
    // be the whole rest of the sequence.
    if (rest.size() >= 4 && (rest.substr(0, 4) == "<1B>" || rest.substr(0, 4) == "<1b>") &&
        rest.substr(4, 8) == "%-12345X")
      return true;
  }
  return false;
}

bool HasEndComment(std::string_view code) {
  // Lines may end in CR, LF or both; CRLF only adds an empty line. The last line ends at
  // code.size(), which moves start past the bound and stops the loop.
  for (size_t start = 0; start <= code.size();) {
    const size_t end = std::min(code.find_first_of("\r\n", start), code.size());
    const std::string_view line = code.substr(start, end - start);
    if (StartsWith(line, "%%EOF") || StartsWith(line, "%%Trailer") || StartsWith(line, "%%End")) return true;
    start = end + 1;
  }
  return false;
}

// The description's main keyword entries; a fault when a quoted value is never closed.
std::optional<std::string> ReadEntries(std::string_view text, std::vector<Entry>* entries) {
  size_t line = 1;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string_view row = text.substr(at, end - at);
    const size_t rowLine = line;
    ++line;
    size_t next = end + 1;
    if (!StartsWith(row, "*") || StartsWith(row, "*%")) {
      at = next;
      continue;
    }
    Entry entry;
    entry.line = rowLine;
    const size_t colon = row.find(':');
    // For "*PageSize A4/A4 sheet: ..." the head is "PageSize A4/A4 sheet", the keyword PageSize
    // and the option A4.
    const std::string_view head = row.substr(1, colon == std::string_view::npos ? row.size() - 1 : colon - 1);
    const size_t space = head.find_first_of(" \t");
    entry.keyword = head.substr(0, space);
    if (space != std::string_view::npos) {
      std::string_view option = head.substr(space + 1);
      option = option.substr(0, option.find('/'));
      while (!option.empty() && std::isspace(static_cast<unsigned char>(option.front()))) option.remove_prefix(1);
      while (!option.empty() && std::isspace(static_cast<unsigned char>(option.back()))) option.remove_suffix(1);
      entry.option = option;
    }
    if (colon != std::string_view::npos) {
      // The search runs over text, not row, because a quoted value may span rows; open < end still
      // requires the opening quote on this one.
      const size_t open = text.find_first_not_of(" \t", at + colon + 1);
      if (open < end && text[open] == '"') {
        const size_t close = text.find('"', open + 1);
        if (close == std::string_view::npos)
          return Fault(rowLine, "the quoted value of *" + entry.keyword + " is never closed");
        entry.value = text.substr(open + 1, close - open - 1);
        // A value opened on row 10 with two line ends inside closes on row 12; line goes from 11
        // to 13, the number of the row at next.
        for (const char c : entry.value) line += c == '\n' ? 1 : 0;
        next = std::min(text.find('\n', close), text.size()) + 1;
      } else {
        entry.value = text.substr(at + colon + 1, end - at - colon - 1);
      }
    }
    entries->push_back(std::move(entry));
    at = next;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckDescription(std::string_view text) {
  std::vector<Entry> entries;
  if (std::optional<std::string> fault = ReadEntries(text, &entries)) return fault;
  // Filled in a pass of its own, since an area may stand before its paper's size. A repeated
  // option keeps the last size.
  std::map<std::string, std::pair<double, double>> papers;
  for (const Entry& entry : entries) {
    if (entry.keyword == "PaperDimension") {
      const std::optional<std::vector<double>> size = Numbers(entry.value);
      if (!size || size->size() != 2 || (*size)[0] <= 0 || (*size)[1] <= 0 || (*size)[0] > kLargestSide ||
          (*size)[1] > kLargestSide)
        return Fault(entry.line, "*PaperDimension " + entry.option + " is not a size paper can have: \"" + entry.value + "\"");
      papers[entry.option] = {(*size)[0], (*size)[1]};
    }
  }
  for (const Entry& entry : entries) {
    if (entry.keyword == "ImageableArea") {
      const std::optional<std::vector<double>> area = Numbers(entry.value);
      const auto paper = papers.find(entry.option);
      // Half a point of excess is let through: on paper 612 wide, a right edge of 612.4 fits and
      // 612.6 does not. An area with no matching paper is tested only for its own order and
      // non-negative corner.
      const bool fits = area && area->size() == 4 && (*area)[0] >= 0 && (*area)[1] >= 0 && (*area)[0] < (*area)[2] &&
                        (*area)[1] < (*area)[3] &&
                        (paper == papers.end() ||
                         ((*area)[2] <= paper->second.first + 0.5 && (*area)[3] <= paper->second.second + 0.5));
      if (!fits)
        return Fault(entry.line, "*ImageableArea " + entry.option + " does not lie on its paper: \"" + entry.value + "\"");
      continue;
    }
    // JCL entries skip both searches below, the DSC one included.
    if (StartsWith(entry.keyword, "JCL")) continue;
    if (HasUniversalExit(entry.value))
      return Fault(entry.line, "the code of *" + entry.keyword + " " + entry.option +
                                   " holds the universal exit, which would end the job early");
    if (HasEndComment(entry.value))
      return Fault(entry.line, "the code of *" + entry.keyword + " " + entry.option +
                                   " holds a DSC end comment, which would end the job's structure early");
  }
  return std::nullopt;
}

}  // namespace qvx::spooler
