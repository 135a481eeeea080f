// qvx devmode: writes, merges and shows the plug-in's private settings record as a file of its
// 7,648 bytes.
#include <fcntl.h>
#include <printoem.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "devmode_fields.h"
#include "devmode_request.h"
#include "requested_file.h"

namespace qvx {

namespace {

constexpr std::string_view kUsage =
    "qvx devmode default -o FILE\n"
    "       qvx devmode merge IN -o OUT\n"
    "       qvx devmode show [FILE]";

struct Arguments {
  std::vector<std::string> positional;
  std::optional<std::string> output;
};

// Options and names may come in any order, and how many names a subcommand allows is left to
// RunDevmode. A lone "-" counts as a name because of the size test; anything longer that begins
// with '-' must be -o.
Arguments ParseArguments(Args args) {
  Arguments parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o") {
      if (i + 1 == args.size()) throw UsageError("-o needs a file name");
      if (parsed.output) throw UsageError("-o given twice");
      parsed.output = args[++i];
    } else if (args[i].size() > 1 && args[i].front() == '-') {
      throw UsageError("unknown option '" + args[i] + "'");
    } else {
      parsed.positional.push_back(args[i]);
    }
  }
  return parsed;
}

std::string SystemError(int error) { return std::strerror(error); }

// At most `limit` bytes from the start of the file.
std::vector<unsigned char> ReadPrefix(const std::string& path, size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure("cannot read " + path + ": " + SystemError(errno));
  std::vector<unsigned char> bytes(limit);
  size_t filled = 0;
  // read may return fewer bytes than asked for, so it is repeated until the limit or the end of
  // the file, where it returns 0. A signal that interrupts it is no error.
  while (filled < limit) {
    const ssize_t n = ::read(fd, bytes.data() + filled, limit - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may change errno, so the value is kept for the message.
      const int error = errno;
      ::close(fd);
      throw Failure("cannot read " + path + ": " + SystemError(error));
    }
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  ::close(fd);
  // The size tells the callers how much the file really held.
  bytes.resize(filled);
  return bytes;
}

// A new file is readable by its owner only: the record can hold a job's PIN.
void WriteRecord(const std::string& path, const PluginDevmode& record) {
  WriteRequestedFile(path, &record, sizeof record, 0600);
}

PluginDevmode DefaultRecord() {
  PluginDevmode record;
  // Cleared in full, so that a byte the request does not set is written to the file as zero and
  // not as leftover stack content.
  std::memset(&record, 0, sizeof(record));
  OEM_DMPARAM param{};
  param.cbSize = sizeof(param);
  param.pOEMDMOut = &record;
  HandleDevModeRequest(OEMDM_DEFAULT, &param);
  return record;
}

// A merge request of the file's section onto defaults. Bytes the file does not hold count as
// absent: the section offered is cut to what the file holds, so nothing is read past its end and
// the defaults stay wherever the file falls short of its declared size.
PluginDevmode MergeRecord(const std::string& path) {
  const std::vector<unsigned char> bytes = ReadPrefix(path, DEVMODE_SIZE);
  // The declared size is read from the header, so the file must hold at least that much.
  if (bytes.size() < sizeof(OEM_DMEXTRAHEADER))
    throw Failure(path + " is " + std::to_string(bytes.size()) + " bytes long, too short for a settings record header (" +
                  std::to_string(sizeof(OEM_DMEXTRAHEADER)) + " bytes)");
  PluginDevmode in;
  std::memset(&in, 0, sizeof(in));
  std::memcpy(&in, bytes.data(), bytes.size());
  // A file of 100 bytes that declares 7648 is offered as 100; one of 7,648 bytes that declares 500
  // stays at 500.
  in.dwSize = std::min<DWORD>(in.dwSize, static_cast<DWORD>(bytes.size()));

  PluginDevmode out = DefaultRecord();
  OEM_DMPARAM param{};
  param.cbSize = sizeof(param);
  param.pOEMDMIn = &in;
  param.pOEMDMOut = &out;
  HandleDevModeRequest(OEMDM_MERGE, &param);
  return out;
}

PluginDevmode StoredRecord(const std::string& path) {
  // One byte more than a record is asked for, so a longer file can be told from an exact one
  // without reading it all: of 10,000 bytes, 7,649 come back. Unlike merge, show takes the record
  // as stored and fills nothing in.
  const std::vector<unsigned char> bytes = ReadPrefix(path, DEVMODE_SIZE + 1);
  if (bytes.size() != DEVMODE_SIZE) {
    const std::string length =
        bytes.size() > DEVMODE_SIZE ? "longer than " + std::to_string(DEVMODE_SIZE) : std::to_string(bytes.size());
    throw Failure(path + " is " + length + " bytes long; a settings record is " + std::to_string(DEVMODE_SIZE) +
                  " bytes");
  }
  PluginDevmode record;
  std::memcpy(&record, bytes.data(), sizeof(record));
  return record;
}


void Show(const PluginDevmode& record) {
  // The PIN is masked, since standard output may end up on a shared screen or in a log.
  const std::string listing = FieldListing(record, PinInListing::Masked);
  if (std::fwrite(listing.data(), 1, listing.size(), stdout) != listing.size() || std::fflush(stdout) != 0)
    throw Failure("cannot write the listing: " + SystemError(errno));
}

int RunDevmode(Args args) {
  if (args.empty()) throw UsageError("missing subcommand");
  const std::string& subcommand = args[0];
  // The options are parsed before the subcommand is looked at, so a wrong option is reported ahead
  // of an unknown subcommand.
  const Arguments parsed = ParseArguments(args.subspan(1));
  const size_t positional = parsed.positional.size();

  if (subcommand == "default") {
    if (positional != 0 || !parsed.output) throw UsageError("default takes -o FILE only");
    WriteRecord(*parsed.output, DefaultRecord());
  } else if (subcommand == "merge") {
    if (positional != 1 || !parsed.output) throw UsageError("merge takes IN and -o OUT");
    // The merge is finished before WriteRecord starts, so a failed merge leaves OUT as it was, and
    // IN and OUT may name the same file.
    WriteRecord(*parsed.output, MergeRecord(parsed.positional[0]));
  } else if (subcommand == "show") {
    if (positional > 1 || parsed.output) throw UsageError("show takes at most one FILE");
    // Without a FILE the defaults are listed.
    Show(positional == 1 ? StoredRecord(parsed.positional[0]) : DefaultRecord());
  } else {
    throw UsageError("unknown subcommand '" + subcommand + "'");
  }
  return 0;
}

const CommandRegistration kRegistration(Command{
    "devmode", "write, merge and show the plug-in's private settings record", kUsage, RunDevmode});

}  // namespace

}  // namespace qvx
