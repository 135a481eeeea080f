/*
 * Holds the fixed table that ties the keywords of a queue's options to settings fields and to the
 * values their choices stand for. It is built on the first call of QueueOptions and kept until the
 * process ends, so the pointers FindQueueOption returns stay valid. MapJob's helpers look up
 * single entries by keyword and walk the whole table to turn a job's choices into FIELD=VALUE
 * lines.
 */
#include "queue_options.h"

#include <strings.h>

#include <string>

namespace qvx::cups {

namespace {

// One text serves as keyword, label and value, so choosing "-3" records -3. The views in the
// result outlive this function because they point at string literals.
std::vector<QueueChoice> Balance() {
  static const char* const kSteps[] = {"-5", "-4", "-3", "-2", "-1", "0", "1", "2", "3", "4", "5"};
  std::vector<QueueChoice> choices;
  for (const char* step : kSteps) choices.push_back({step, step, step});
  return choices;
}

// The initializers are positional, so an entry that sets its Needs must spell out customLength
// first, as 0 when it takes no text. A choice with an empty value adds no line: FaxNumber "None"
// writes nothing, while "Custom.123" writes faxCover.recipientFax=123. AddOutput also skips a
// choice equal to defaultChoice, except for the output option, whose value it writes for every
// job. It takes output values "4" to "7" as held jobs, so a renumbered choice would change who
// gets a holdUserName line.
std::vector<QueueOption> MakeOptions() {
  const std::vector<QueueChoice> noYes = {{"False", "No", "0"}, {"True", "Yes", "1"}};
  const std::vector<QueueChoice> balance = Balance();
  return {
      // The labels of the Output Options page.
      {kOutputOption,
       "Output to",
       "outputOption",
       {{"Printer", "Printer", "0"},
        {"Fax", "Fax", "3", Needs::FaxCard},
        {kConfidentialChoice, "Confidential Print", "4", Needs::HeldJobs},
        {"ReservePrint", "Reserve Print", "5", Needs::HeldJobs},
        {"RepeatPrint", "Repeat Print", "6", Needs::HeldJobs},
        {"VerifyPrint", "Verify Print", "7", Needs::HeldJobs}},
       "Printer"},
      {kHoldUserOption,
       "User Name",
       "",
       {{kRequestingUserChoice, "The requesting user", ""}},
       kRequestingUserChoice,
       24,
       Needs::HeldJobs},
      {"KeepDuplicateHeldJobs", "Keep previous duplicate jobs", "keepDuplicateHeldJobs", noYes, "False", 0,
       Needs::KeepPrevious},
      {"FaxRecipient",
       "Recipient's Name",
       "faxCover.recipientName",
       {{"None", "None", ""}},
       "None",
       45,
       Needs::FaxCard},
      {"FaxNumber",
       "Recipient's Fax Number",
       "faxCover.recipientFax",
       {{"None", "None", ""}},
       "None",
       60,
       Needs::FaxCard},
      {"FaxStation", "Station", "faxCover.stationId", {{"None", "None", ""}}, "None", 24, Needs::FaxCard},
      {"FaxCoverPage", "Send cover page", "faxCover.sendCoverPage", noYes, "False", 0, Needs::FaxCard},
      {kWatermarkOption, "Watermark", "", {{kNoWatermarkChoice, "None", ""}}, kNoWatermarkChoice},
      {kWatermarkOtherOption,
       "Watermark on the other pages",
       "",
       {{kNoWatermarkChoice, "Same as the first", ""}},
       kNoWatermarkChoice},
      {kWatermarkOrderOption,
       "Other pages are",
       "",
       {{"FirstOther", "All but the first", ""}, {"OddEven", "The even pages", ""}},
       "FirstOther"},
      {kWatermarkPlacementOption,
       "Watermark placement",
       "",
       {{"Under", "Under the page", ""}, {"Over", "Over the page", ""}},
       "Under"},
      // The labels of the Manual Color page.
      {"ColorCorrection",
       "Color Correction",
       "color.correction",
       {{"PrinterSetting", "Printer Setting", "0"},
        {"Off", "Off", "1"},
        {"Auto", "Auto", "2"},
        {"Manual", "Manual", "3"}},
       "PrinterSetting",
       0,
       Needs::ManualColor},
      {"ColorBalance",
       "Color Balance",
       "color.balanceOn",
       {{"PrinterSetting", "Printer Setting", "0"}, {"Manual", "Manual", "1"}},
       "PrinterSetting",
       0,
       Needs::ManualColor},
      {"BalanceCyan", "Cyan balance", "color.balanceCyan", balance, "0", 0, Needs::ManualColor},
      {"BalanceMagenta", "Magenta balance", "color.balanceMagenta", balance, "0", 0, Needs::ManualColor},
      {"BalanceYellow", "Yellow balance", "color.balanceYellow", balance, "0", 0, Needs::ManualColor},
      {"BalanceBlack", "Black balance", "color.balanceBlack", balance, "0", 0, Needs::ManualColor},
      {"Tintwise",
       "Tintwise (TM) toner saving",
       "color.tintwise",
       {{"PrinterSetting", "Printer Setting", "0"}, {"On", "On", "2"}, {"Off", "Off", "1"}},
       "PrinterSetting",
       0,
       Needs::ManualColor},
  };
}

}  // namespace

// Initialization of the local static runs once, even with concurrent first calls.
const std::vector<QueueOption>& QueueOptions() {
  static const std::vector<QueueOption> options = MakeOptions();
  return options;
}

// Sizes are compared first, so a keyword that is only the beginning of another does not match, and
// strncasecmp stays within views that need not end in a null. AddOutput and AddWatermarks
// dereference the result directly, so the keywords they pass must keep their entries in the table.
const QueueOption* FindQueueOption(std::string_view keyword) {
  for (const QueueOption& option : QueueOptions())
    if (option.keyword.size() == keyword.size() &&
        strncasecmp(option.keyword.data(), keyword.data(), keyword.size()) == 0)
      return &option;
  return nullptr;
}

}  // namespace qvx::cups
