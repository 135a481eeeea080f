#include "job_options.h"

#include <cups/cups.h>
#include <strings.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "queue_options.h"

namespace qvx::cups {

namespace {

constexpr size_t kPinLength = 4;

class Options {
 public:
  explicit Options(const std::string& text) : count_(cupsParseOptions(text.c_str(), 0, &options_)) {}
  ~Options() { cupsFreeOptions(count_, options_); }
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;

  const char* Get(std::string_view name) const { return cupsGetOption(std::string(name).c_str(), count_, options_); }
  int count() const { return count_; }
  const cups_option_t& operator[](int i) const { return options_[i]; }

 private:
  cups_option_t* options_ = nullptr;
  int count_ = 0;
};

bool Same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string Choices(const ppd_option_t& option, int customLength) {
  std::string list;
  for (int i = 0; i < option.num_choices; ++i) {
    if (std::string_view(option.choices[i].choice) == "Custom") continue;
    list += (list.empty() ? "" : ", ") + std::string(option.choices[i].choice);
  }
  if (customLength > 0) list += ", or text of 1 to " + std::to_string(customLength) + " characters";
  return list;
}

size_t Characters(std::string_view utf8) {
  size_t count = 0;
  for (unsigned char c : utf8) count += (c & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// A queue option's value for this job: the choice's keyword or, for an option that takes text,
// the text. Empty for an option the description does not have.
struct Resolved {
  bool offered = false;
  bool given = false;  // named by the job rather than the queue's default
  std::string choice;  // the choice's keyword, empty for text
  std::string text;
};

Resolved Resolve(ppd_file_t* ppd, const Options& options, const QueueOption& queueOption) {
  const std::string keyword(queueOption.keyword);
  ppd_option_t* option = ppdFindOption(ppd, keyword.c_str());
  const char* given = options.Get(keyword);
  if (option == nullptr) {
    if (given != nullptr) throw JobRefused(keyword + ": this printer does not offer it");
    return {};
  }
  Resolved resolved{true, given != nullptr};
  std::string value = given != nullptr ? given : option->defchoice;
  // libcups finds "Custom.TEXT" as the choice "Custom": that is text, not a choice.
  if (const ppd_choice_t* choice = ppdFindChoice(option, value.c_str());
      choice != nullptr && std::string_view(choice->choice) != "Custom") {
    resolved.choice = choice->choice;
    return resolved;
  }
  if (queueOption.customLength > 0) {
    if (value.starts_with("Custom.")) value.erase(0, 7);
    const size_t length = Characters(value);
    if (length >= 1 && length <= static_cast<size_t>(queueOption.customLength)) {
      resolved.text = value;
      return resolved;
    }
  }
  throw JobRefused(keyword + ": '" + value + "' is not valid; valid values are " +
                   Choices(*option, queueOption.customLength));
}

const QueueChoice* Choice(const QueueOption& option, std::string_view keyword) {
  for (const QueueChoice& choice : option.choices)
    if (choice.keyword == keyword) return &choice;
  return nullptr;
}

// A library watermark's fields as the description carries them: "field=value" lines in hexadecimal.
std::vector<std::string> WatermarkFields(ppd_file_t* ppd, const std::string& keyword) {
  ppd_attr_t* attribute = ppdFindAttr(ppd, std::string(kWatermarkFieldsAttribute).c_str(), keyword.c_str());
  if (attribute == nullptr || attribute->value == nullptr)
    throw JobRefused("Watermark: the queue's description has no definition of '" + keyword + "'");
  std::string bytes;
  int high = -1;
  for (const char* at = attribute->value; *at != 0; ++at) {
    const char c = *at;
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : -1;
    if (digit < 0) continue;
    if (high < 0) {
      high = digit;
    } else {
      bytes += static_cast<char>(high * 16 + digit);
      high = -1;
    }
  }
  std::vector<std::string> lines;
  for (size_t start = 0; start < bytes.size();) {
    const size_t end = std::min(bytes.find('\n', start), bytes.size());
    if (end > start) lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void AddWatermarks(ppd_file_t* ppd, const Options& options, PrintSettings* print) {
  const Resolved first = Resolve(ppd, options, *FindQueueOption(kWatermarkOption));
  const Resolved other = Resolve(ppd, options, *FindQueueOption(kWatermarkOtherOption));
  const Resolved order = Resolve(ppd, options, *FindQueueOption(kWatermarkOrderOption));
  const Resolved placement = Resolve(ppd, options, *FindQueueOption(kWatermarkPlacementOption));
  if (!first.offered || first.choice == kNoWatermarkChoice) {
    if (other.given && other.choice != kNoWatermarkChoice)
      throw JobRefused(std::string(kWatermarkOtherOption) + ": needs a Watermark for the first pages");
    return;
  }
  const bool hasOther = other.offered && other.choice != kNoWatermarkChoice;
  // As the Watermark page stores them: 1 every page, 2 odd and even pages, 3 the first and the others.
  print->settings.push_back("watermarksOn=1");
  print->settings.push_back(std::string("watermarkOrder=") + (!hasOther ? "1" : order.choice == "OddEven" ? "2" : "3"));
  for (const std::string& field : WatermarkFields(ppd, first.choice))
    print->settings.push_back("watermarkFirst." + field);
  if (hasOther)
    for (const std::string& field : WatermarkFields(ppd, other.choice))
      print->settings.push_back("watermarkOther." + field);
  print->settings.push_back(std::string("watermarkOverPage=") + (placement.choice == "Over" ? "1" : "0"));
}

void AddOutput(ppd_file_t* ppd, const Options& options, const JobRequest& request, PrintSettings* print) {
  const QueueOption& outputOption = *FindQueueOption(kOutputOption);
  const Resolved output = Resolve(ppd, options, outputOption);
  std::string chosen = output.offered ? output.choice : "Printer";
  if (const char* password = options.Get("job-password")) {
    // The PIN of a confidential job: a job password makes the job confidential unless the job
    // asks for another output, which would print it without the PIN.
    if (output.given && chosen != kConfidentialChoice)
      throw JobRefused("job-password: a PIN holds only Confidential Print jobs, not " + chosen);
    if (!output.offered ||
        ppdFindChoice(ppdFindOption(ppd, "OutputOption"), std::string(kConfidentialChoice).c_str()) == nullptr)
      throw JobRefused("job-password: this printer does not hold confidential jobs");
    if (std::string_view(password).size() > kPinLength) throw JobRefused("Please enter a 4-digit PIN.");
    chosen = kConfidentialChoice;
    print->settings.push_back(std::string("holdPin=") + password);
  }
  const QueueChoice* choice = Choice(outputOption, chosen);
  print->settings.push_back("outputOption=" + std::string(choice->value));
  const bool held = choice->value >= "4" && choice->value <= "7";
  for (const QueueOption& option : QueueOptions()) {
    if (option.keyword == kOutputOption || (option.field.empty() && option.keyword != kHoldUserOption)) continue;
    const Resolved resolved = Resolve(ppd, options, option);
    // A queue default that the settings record has already is left to the record, as qvx print
    // leaves a setting that is not asked for.
    if (!resolved.offered ||
        (resolved.text.empty() && resolved.choice == option.defaultChoice && option.keyword != kHoldUserOption))
      continue;
    if (option.keyword == kHoldUserOption) {
      if (held) print->settings.push_back("holdUserName=" + (resolved.text.empty() ? request.user : resolved.text));
      continue;
    }
    if (!resolved.text.empty()) {
      print->settings.push_back(std::string(option.field) + "=" + resolved.text);
    } else if (const QueueChoice* fixed = Choice(option, resolved.choice); fixed != nullptr && !fixed->value.empty()) {
      print->settings.push_back(std::string(option.field) + "=" + std::string(fixed->value));
    }
  }
}

int Number(const char* name, std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    throw JobRefused(std::string(name) + ": '" + std::string(text) + "' is not valid; valid values are " +
                     std::to_string(low) + " to " + std::to_string(high));
  return value;
}

void AddLayout(const Options& options, const JobRequest& request, PrintSettings* print) {
  auto& args = print->arguments;
  if (Number("copies", request.copies, 1, 9999) > 1) args.insert(args.end(), {"--copies", request.copies});
  if (const char* up = options.Get("number-up")) {
    const std::string_view text(up);
    if (text != "1" && text != "2" && text != "4" && text != "6" && text != "9" && text != "16")
      throw JobRefused("number-up: '" + std::string(text) + "' is not valid; valid values are 1, 2, 4, 6, 9 and 16");
    if (text != "1") args.insert(args.end(), {"--nup", std::string(text)});
  }
  int orientation = options.Get("landscape") != nullptr ? 4 : 3;
  if (const char* requested = options.Get("orientation-requested"))
    orientation = Number("orientation-requested", requested, 3, 6);
  // 5 and 6 are landscape and portrait turned upside down.
  if (orientation == 4 || orientation == 5) args.insert(args.end(), {"--orientation", "landscape"});
  if (orientation >= 5) print->settings.push_back("rotate180=1");
}

bool InGroup(const ppd_group_t& group, std::string_view name) { return Same(group.name, name); }

// One part of the job's media: the paper size, source or type of the description it names, by
// keyword or (for a size) by its standard name; a part the printer does not have is refused
// rather than printed on the default paper.
void MarkMedia(ppd_file_t* ppd, const std::string& part) {
  for (const char* feature : {"PageSize", "InputSlot", "MediaType"}) {
    ppd_option_t* option = ppdFindOption(ppd, feature);
    if (const ppd_choice_t* choice = option != nullptr ? ppdFindChoice(option, part.c_str()) : nullptr) {
      ppdMarkOption(ppd, feature, choice->choice);
      return;
    }
  }
  const pwg_media_t* size = pwgMediaForPWG(part.c_str());
  if (size == nullptr) size = pwgMediaForLegacy(part.c_str());
  for (int i = 0; size != nullptr && i < ppd->num_sizes; ++i) {
    if (std::fabs(ppd->sizes[i].width - size->width * 72.0 / 2540.0) < 1 &&
        std::fabs(ppd->sizes[i].length - size->length * 72.0 / 2540.0) < 1) {
      ppdMarkOption(ppd, "PageSize", ppd->sizes[i].name);
      return;
    }
  }
  throw JobRefused("media: '" + part + "' is not a paper size or source of this printer");
}

// The job's choices in the description, as CUPS' own filters see them: the queue's defaults, then
// media and sides as the choices they stand for, then every option the job names by the
// description's keyword. (libcups' cupsMarkOptions does the same, but keeps part of what it
// allocates for the description's IPP mapping for ever.)
void Mark(ppd_file_t* ppd, const Options& options) {
  ppdMarkDefaults(ppd);
  if (const char* media = options.Get("media")) {
    for (std::string_view rest(media); !rest.empty();) {
      const size_t comma = rest.find(',');
      MarkMedia(ppd, std::string(rest.substr(0, comma)));
      rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
    }
  }
  if (const char* sides = options.Get("sides")) {
    const std::string_view text(sides);
    const char* duplex = text == "one-sided"              ? "None"
                         : text == "two-sided-long-edge"  ? "DuplexNoTumble"
                         : text == "two-sided-short-edge" ? "DuplexTumble"
                                                          : nullptr;
    if (duplex == nullptr)
      throw JobRefused("sides: '" + std::string(text) +
                       "' is not valid; valid values are one-sided, two-sided-long-edge and two-sided-short-edge");
    ppd_option_t* option = ppdFindOption(ppd, "Duplex");
    if (option == nullptr || ppdFindChoice(option, duplex) == nullptr) {
      if (text != "one-sided") throw JobRefused("sides: this printer does not print on both sides");
    } else {
      ppdMarkOption(ppd, "Duplex", duplex);
    }
  }
  for (int i = 0; i < options.count(); ++i)
    if (ppdFindOption(ppd, options[i].name) != nullptr) ppdMarkOption(ppd, options[i].name, options[i].value);
}

// The printer's own features, as marked for the job (media and sides included): those that
// differ from the description's default.
void AddFeatures(ppd_file_t* ppd, PrintSettings* print) {
  for (int g = 0; g < ppd->num_groups; ++g) {
    const ppd_group_t& group = ppd->groups[g];
    if (InGroup(group, "InstallableOptions") || InGroup(group, "QvxDriver")) continue;
    for (int o = 0; o < group.num_options; ++o) {
      const ppd_option_t& option = group.options[o];
      const std::string_view keyword(option.keyword);
      if (keyword == "PageRegion") continue;
      const ppd_choice_t* marked = ppdFindMarkedChoice(ppd, option.keyword);
      if (marked == nullptr || Same(marked->choice, option.defchoice)) continue;
      const std::string choice(marked->choice);
      auto& args = print->arguments;
      if (keyword == "PageSize") {
        args.insert(args.end(), {"--paper", choice});
      } else if (keyword == "Duplex" && (choice == "None" || choice == "DuplexNoTumble" || choice == "DuplexTumble")) {
        args.insert(args.end(), {"--duplex", choice == "None"             ? "none"
                                             : choice == "DuplexNoTumble" ? "long"
                                                                          : "short"});
      } else {
        args.insert(args.end(), {"--feature", std::string(keyword) + "=" + choice});
      }
    }
  }
}

}  // namespace

PrintSettings MapJob(ppd_file_t* ppd, const JobRequest& request) {
  const Options options(request.options);
  Mark(ppd, options);
  PrintSettings print;
  print.arguments = {"--title", request.title};
  AddLayout(options, request, &print);
  AddFeatures(ppd, &print);
  AddOutput(ppd, options, request, &print);
  AddWatermarks(ppd, options, &print);
  return print;
}

}  // namespace qvx::cups
