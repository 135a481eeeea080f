// qvx profile: the current user's personal profiles for a printer's driver, listed, exported into
// a profile file and imported from one, with the checks and messages of the Profiles page's
// import and export wizard (Panelkit's own, reached through the printer's module), headless or
// as the wizard itself on the display.
#include <winbase.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "display_session.h"
#include "escaped_text.h"
#include "panelkit_module.h"
#include "printer_handle.h"
#include "profile_file.h"
#include "profile_registry.h"
#include "text_codes.h"

namespace qvx {

namespace {

constexpr std::string_view kUsage =
    "qvx profile list -P PRINTER\n"
    "       qvx profile export -P PRINTER NAME FILE [--description TEXT] [--overwrite] [--dialog [--open]]\n"
    "       qvx profile import -P PRINTER FILE [--name NAME] [--dialog [--open]]\n"
    "export writes the profile NAME into FILE (a text file, see the README); an existing FILE is\n"
    "replaced only with --overwrite. import keeps the profile FILE holds under its own name or NAME.\n"
    "Both check what the profile wizard checks, with its messages; --dialog shows the wizard on the\n"
    "display instead (its boxes filled from the command line), where a person may change them.";


struct Options {
  std::string printer;
  std::vector<std::string> positional;
  std::optional<std::string> description;
  std::optional<std::string> name;
  bool overwrite = false;
  bool dialog = false;
  bool open = false;
};

// Starts at 1 because args[0] is the subcommand; RunProfile has already refused an empty list.
// Options and positional arguments may be mixed, and when an option is repeated its last value
// counts.
Options Parse(Args args) {
  Options options;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves the loop's own i on, so the value is not read again as an argument. The value is taken
    // as it stands, even when it begins with a dash.
    const auto value = [&]() -> std::string {
      if (i + 1 == args.size()) throw UsageError(arg + " needs a value");
      return args[++i];
    };
    if (arg == "-P") {
      options.printer = value();
    } else if (arg == "--description") {
      options.description = value();
    } else if (arg == "--name") {
      options.name = value();
    } else if (arg == "--overwrite") {
      options.overwrite = true;
    } else if (arg == "--dialog") {
      options.dialog = true;
    } else if (arg == "--open") {
      options.open = true;
    } else if (arg == "--") {
      // Everything after "--" is positional, so a profile whose name begins with a dash can be
      // given: in "export -- -x f" the "--" is at index 1 and the copy starts at index 2.
      options.positional.insert(options.positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    } else if (arg.size() > 1 && arg.front() == '-') {
      throw UsageError("unknown option '" + EscapedText(arg) + "'");
    } else {
      options.positional.push_back(arg);
    }
  }
  // An empty name after -P is refused here too, not only a missing -P.
  if (options.printer.empty()) throw UsageError("-P PRINTER is required");
  if (options.open && !options.dialog) throw UsageError("--open goes with --dialog");
  return options;
}

// The printer's Panelkit module, for the wizard's checks and the wizard itself.
class Wizard {
 public:
  explicit Wizard(Printer& printer) : module_(printer.handle()) {}

  // Gives the message of the refusal, or nothing when the step accepts the text. Export uses this
  // directly where a refusal can be overruled; elsewhere Require turns it into a Failure.
  std::optional<std::string> Check(DWORD step, const std::u16string& text) const {
    return module_.CheckProfileStep(step, text);
  }
  void Require(DWORD step, const std::u16string& text) const {
    if (const std::optional<std::string> refused = Check(step, text)) throw Failure(*refused);
  }
  // The wizard on the display; false when the person cancelled it.
  bool Run(DWORD kind, std::u16string& file, std::u16string& name, std::u16string& description, bool open) const {
    // A named object, so that it lasts until the wizard has returned; a temporary would be gone
    // before the next line ran.
    const DisplaySession display("profile", open);
    return module_.RunProfileWizard(kind, file, name, description);
  }

 private:
  PanelkitModule module_;
};

void Write(const std::string& text) {
  // fwrite may only fill the buffer, so a full disk can first show at the flush. Both results are
  // checked, or a cut listing would pass for success.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    throw Failure(std::string("cannot write the listing: ") + std::strerror(errno));
}

// The whole text into file, replacing it at once.
void WriteWhole(const std::filesystem::path& file, const std::string& text) {
  // The text goes into a neighbour first, "a.dcf.qvx-partial" for "a.dcf". It shares the target's
  // directory because a rename cannot cross file systems, and a failed write leaves the old file's
  // content alone.
  std::filesystem::path temporary = file;
  temporary += ".qvx-partial";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Pushes the buffered text out now, so that a write error shows in the stream's state before
    // the rename.
    out.flush();
    if (!out) {
      // A failure to remove the partial file is dropped, so that the caller hears about the write
      // that failed.
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      throw Failure("cannot write the profile file '" + EscapedText(file.string()) + "'");
    }
  }
  std::error_code error;
  // The block above has closed the stream by now, so the renamed file holds the whole text.
  std::filesystem::rename(temporary, file, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    throw Failure("cannot write the profile file '" + EscapedText(file.string()) + "'");
  }
}

std::string ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A file that does not open leaves the stream failed without end-of-file, which is the case
  // caught here. An empty file gives an empty string, which ReadProfileFile then refuses for its
  // missing end line.
  if (!in && !in.eof()) throw Failure("cannot read the profile file '" + EscapedText(file.string()) + "'");
  return text.str();
}

int Export(Printer& printer, const Options& options) {
  if (options.positional.size() != 2) throw UsageError("export takes NAME and FILE");
  if (options.name) throw UsageError("--name goes with import");
  // Read before any check or window, so an unknown profile cannot get as far as touching FILE.
  ProfileFile profile = ReadStoredProfile(printer, FromUtf8(options.positional[0]));
  std::u16string file = FromUtf8(options.positional[1]);
  // Without --description the profile's name serves as the description, in place of whatever the
  // stored profile brought. The long description stays as stored.
  profile.description = options.description ? FromUtf8(*options.description) : profile.name;
  const Wizard wizard(printer);
  if (options.dialog) {
    // The wizard's name argument carries the short description here, and its description argument
    // the long one. All three strings are passed by reference, so the lines below write what the
    // person left in them, to the path they left.
    if (!wizard.Run(QVX_PROFILE_EXPORT_WIZARD, file, profile.description, profile.longDescription, options.open)) {
      std::fprintf(stderr, "qvx profile: cancelled; nothing was exported\n");
      return 1;
    }
  } else {
    // The description is checked first, so that a refused export leaves no emptied file behind.
    wizard.Require(QVX_PROFILE_EXPORT_DESCRIPTION, profile.description);
    const std::optional<std::string> question = wizard.Check(QVX_PROFILE_EXPORT_FILE_FREE, file);
    // Only this refusal can be overruled: --overwrite drops the question about an existing file,
    // while the check below still has to pass.
    if (question && !options.overwrite) throw Failure(*question + " (--overwrite replaces it)");
    wizard.Require(QVX_PROFILE_EXPORT_FILE, file);
  }
  WriteWhole(std::filesystem::path(ToUtf8(file)), WriteProfileFile(profile));
  return 0;
}

int Import(Printer& printer, const Options& options) {
  if (options.positional.size() != 1) throw UsageError("import takes FILE");
  if (options.description || options.overwrite) throw UsageError("--description and --overwrite go with export");
  // The file's model line must equal this driver name, or ReadProfileFile refuses the profile.
  const std::string model = ToUtf8(printer.DriverName());
  std::u16string file = FromUtf8(options.positional[0]);
  const Wizard wizard(printer);
  std::optional<ProfileFile> profile;
  // Empty means not given yet; the name in the file fills it below unless --name was used.
  std::u16string name = options.name ? FromUtf8(*options.name) : u"";
  std::u16string longDescription;
  if (options.dialog) {
    // The boxes start from the file when it reads; the wizard checks it again on its own.
    try {
      profile = ReadProfileFile(ReadWhole(ToUtf8(file)), model);
      if (!options.name) name = profile->name;
      longDescription = profile->longDescription;
    } catch (const Failure&) {
      // A file that cannot be read is no error yet: the wizard opens with what the command line
      // gave, and the person can choose another file.
      profile.reset();
    }
    const std::u16string given = file;
    if (!wizard.Run(QVX_PROFILE_IMPORT_WIZARD, file, name, longDescription, options.open)) {
      std::fprintf(stderr, "qvx profile: cancelled; nothing was imported\n");
      return 1;
    }
    // Another file was chosen, so the profile parsed from the first one must not be stored. An
    // unchanged path keeps the earlier parse.
    if (file != given) profile.reset();
  } else {
    wizard.Require(QVX_PROFILE_IMPORT_FILE, file);
  }
  // Reads the file in headless mode, after a change of file, or when the first attempt failed. A
  // Failure is not caught this time and ends the command.
  if (!profile) profile = ReadProfileFile(ReadWhole(ToUtf8(file)), model);
  if (!options.dialog) {
    // Headless, the name is known only once the file is parsed, so its check comes after the
    // reading. The wizard has already filled in name when it ran.
    if (!options.name) name = profile->name;
    wizard.Require(QVX_PROFILE_IMPORT_NAME, name);
  }
  // The chosen name replaces the one in the file just before storing; the file itself is not
  // changed.
  profile->name = name;
  StoreProfile(printer, *profile);
  return 0;
}

// Returns 0 when done and 1 when the person cancelled the wizard; other trouble leaves as
// UsageError or Failure. The options are parsed and the printer is opened before the subcommand is
// looked at, so their errors come first.
int RunProfile(Args args) {
  if (args.empty()) throw UsageError("missing subcommand");
  const Options options = Parse(args);
  Printer printer(options.printer);
  if (args[0] == "list") {
    // --open needs no test here: Parse accepts it only with --dialog, which is refused.
    if (!options.positional.empty() || options.dialog || options.name || options.description || options.overwrite)
      throw UsageError("list takes -P PRINTER only");
    std::string listing;
    for (const std::string& name : ProfileNames(printer)) listing += EscapedText(name) + "\n";
    Write(listing);
    return 0;
  }
  if (args[0] == "export") return Export(printer, options);
  if (args[0] == "import") return Import(printer, options);
  throw UsageError("unknown subcommand '" + EscapedText(args[0]) + "'");
}

const CommandRegistration kRegistration(
    Command{"profile", "list, export and import a printer's personal profiles", kUsage, RunProfile});

}  // namespace

}  // namespace qvx
