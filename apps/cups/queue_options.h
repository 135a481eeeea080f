// The options a CUPS queue of the driver offers beside the printer's own: each is an option of the
// queue's printer description whose choices stand for values of the plug-ins' settings record.
// `qvx cups ppd` writes them; the queue's filter reads a job's choices back through them.
#pragma once

#include <string_view>
#include <vector>

namespace qvx::cups {

// What the printer's own description must offer for an option to be shown.
enum class Needs { Always, FaxCard, HeldJobs, KeepPrevious, ManualColor };

struct QueueChoice {
  std::string_view keyword;
  std::string_view label;
  std::string_view value;  // of the option's field
  Needs needs = Needs::Always;
};

struct QueueOption {
  std::string_view keyword;
  std::string_view label;
  std::string_view field;  // the settings record's field; empty when the filter handles the option itself
  std::vector<QueueChoice> choices;
  std::string_view defaultChoice;
  int customLength = 0;  // above 0: text of 1 to customLength characters is taken too (Custom.TEXT)
  Needs needs = Needs::Always;
};

// Keywords of the options the filter handles itself.
inline constexpr std::string_view kHoldUserOption = "HoldUser";
inline constexpr std::string_view kRequestingUserChoice = "RequestingUser";
inline constexpr std::string_view kWatermarkOption = "Watermark";
inline constexpr std::string_view kWatermarkOtherOption = "OtherWatermark";
inline constexpr std::string_view kWatermarkOrderOption = "PagesForOtherWatermark";
inline constexpr std::string_view kWatermarkPlacementOption = "PlaceWatermark";
inline constexpr std::string_view kNoWatermarkChoice = "None";
inline constexpr std::string_view kOutputOption = "OutputOption";
inline constexpr std::string_view kConfidentialChoice = "ConfidentialPrint";
// The description's attribute that carries a library watermark's fields, one per watermark choice.
inline constexpr std::string_view kWatermarkFieldsAttribute = "qvxWatermark";
// What the queue's filter is called in CUPS' filter folder, and the type of what it makes.
inline constexpr std::string_view kFilterName = "qvx-cups";
inline constexpr std::string_view kJobType = "application/vnd.quorvex-pjl";

// In the order a print dialog shows them; the watermark options' library choices are not listed.
const std::vector<QueueOption>& QueueOptions();

// Null when no queue option has the keyword (compared without regard to case, as CUPS does).
const QueueOption* FindQueueOption(std::string_view keyword);

}  // namespace qvx::cups
