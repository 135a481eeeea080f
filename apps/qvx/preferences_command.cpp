// qvx preferences: the running user's printing preferences for a printer, shown on the display
// as the driver's document sheet (OK or Apply stores them), or listed as `name = value` lines.
#include <qvx_platform.h>
#include <winspool.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "command.h"
#include "devmode_fields.h"
#include "display_session.h"
#include "printer_handle.h"
#include "printing_preferences.h"
#include "public_devmode_fields.h"
#include "spooler_cli.h"

namespace qvx {

namespace {

constexpr LONG kSheetOk = 1;      // IDOK
constexpr LONG kSheetCancel = 2;  // IDCANCEL

constexpr std::string_view kUsage =
    "qvx preferences -P PRINTER [--open | --show]\n"
    "Shows the printing preferences on the running display, or on one started for them (its address\n"
    "printed; --open opens it in the browser). OK or Apply stores them; OK exits 0, Cancel exits 1.\n"
    "--show lists the stored preferences: the public fields by their device-mode names, the driver's\n"
    "features by their keywords, then the plug-in's settings as qvx devmode show lists them.";

struct Options {
  std::string printer;
  bool show = false;
  bool open = false;
};

Options Parse(Args args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    // A -P as the last word has no value and falls through to the unexpected-argument error. Given
    // twice, the last printer counts.
    if (args[i] == "-P" && i + 1 < args.size()) {
      options.printer = args[++i];
    } else if (args[i] == "--show") {
      options.show = true;
    } else if (args[i] == "--open") {
      options.open = true;
    } else {
      throw UsageError("unexpected argument '" + args[i] + "'");
    }
  }
  if (options.printer.empty()) throw UsageError("-P PRINTER is needed");
  if (options.show && options.open) throw UsageError("--show lists the preferences; it opens nothing");
  return options;
}

std::string FeatureListing(const DEVMODEW* devmode) {
  const auto selections = QvxDevmodeSelections(devmode);
  // An empty selection list is treated as an error, not as an empty listing, so Show never prints
  // a list without the driver's part.
  if (selections.empty()) throw Failure("the printer's device mode holds no driver settings");
  std::string listing;
  for (const auto& [feature, option] : selections) listing += feature + " = " + option + "\n";
  return listing;
}

void Write(const std::string& text) {
  // Output may sit in the buffer after fwrite, so a full disk or a closed pipe may show only at
  // the flush. Without it the command could report success for a listing that was never written.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    throw Failure(std::string("cannot write the listing: ") + std::strerror(errno));
}

int Show(Printer& printer) {
  DevmodeBuffer devmode = Preferences(printer);
  // The three parts are joined before anything is written, so a failure in one of them leaves no
  // partial listing. The PIN is masked because this output may be kept or passed on.
  Write(PublicFieldListing(*devmode.get()) + FeatureListing(devmode.get()) + FieldListing(PluginRecord(devmode.get()), PinInListing::Masked));
  return 0;
}

// The document sheet of the driver, started from the stored preferences; OK stores what it shows.
int Edit(Printer& printer, const std::string& name, bool open) {
  DevmodeBuffer devmode = Preferences(printer);
  // Set up before the sheet is shown, and a named object so that it lasts until the function
  // returns, after the sheet has closed.
  const DisplaySession display("preferences", open);
  // The same buffer is input and output: the sheet starts from the stored preferences and writes
  // the chosen ones back over them. The buffer is dropped on return, so storing is left to the
  // call and nothing below does it.
  const LONG result = DocumentPropertiesW(nullptr, printer.handle(), printer.name().data(), devmode.get(),
                                          devmode.get(), DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER);
  // The answer is a button number, not a plain success flag: 1 becomes exit code 0, 2 becomes exit
  // code 1, and another value, such as a negative one, is an error.
  if (result == kSheetOk) return 0;
  if (result == kSheetCancel) {
    // Goes to stderr because main also exits with 1 for a failure; the message tells the two
    // apart.
    std::fprintf(stderr, "qvx preferences: cancelled; the printing preferences of '%s' are unchanged\n", name.c_str());
    return 1;
  }
  throw Failure("cannot show the printing preferences of '" + name + "': " + SpoolerError(GetLastError()));
}

int RunPreferences(Args args) {
  // Arguments are checked before the printer is opened, so a usage error is reported whether or
  // not the printer exists.
  const Options options = Parse(args);
  Printer printer(options.printer);
  return options.show ? Show(printer) : Edit(printer, options.printer, options.open);
}

// Adds the command to main's list during static initialisation; nothing else refers to this
// object.
const CommandRegistration kRegistration(Command{
    "preferences", "show, change or list a printer's printing preferences", kUsage, RunPreferences});

}  // namespace

}  // namespace qvx
