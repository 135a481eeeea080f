// qvx print: prints PostScript and PDF documents as one job through a printer's driver, with the
// user's printing preferences and the command line's settings, to the printer or into a file.
#include <dirent.h>
#include <fcntl.h>
#include <printoem.h>
#include <qvx_platform.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <winspool.h>

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "devmode_fields.h"
#include "panelkit_module.h"
#include "document_wrapper.h"
#include "plugin_devmode.h"
#include "print_document.h"
#include "pin_input.h"
#include "print_signals.h"
#include "printer_description.h"
#include "printer_handle.h"
#include "printing_preferences.h"
#include "private_escape.h"
#include "spooler_cli.h"
#include "text_codes.h"
#include "text_document.h"
#include "uel_filter.h"
#include "watermark_choice.h"

namespace qvx {
namespace {

constexpr std::string_view kUsage =
    "qvx print -P PRINTER [--title TEXT] [-o FILE] [--set FIELD=VALUE]... [--settings FILE]... [--copies N]\n"
    "                 [--duplex none|long|short] [--orientation portrait|landscape]\n"
    "                 [--nup 1|2|4|6|9|16|booklet] [--paper NAME] [--encoding utf-8|windows-1252]\n"
    "                 [--feature KEYWORD=OPTION]...\n"
    "                 [--hold confidential|reserve|repeat|verify --user U [--pin [NNNN] | --pin-file FILE]]\n"
    "                 [--fax NUMBER --station ID [--recipient NAME]]\n"
    "                 [--watermark NAME [--watermark-other NAME --watermark-order first-other|odd-even]\n"
    "                  [--watermark-over]] [--] DOCUMENT...\n"
    "--pin without digits after it asks for the PIN on the terminal, without showing it; --pin-file\n"
    "reads it from the first line of FILE. Either keeps it out of the process list.\n"
    "Ctrl+C cancels the job and leaves nothing behind; a printer that is taking it already may print\n"
    "what it took.";

// Documents with more pages than this report their progress, redrawn at most this often (and at
// the last page): a line for every page would cost a fast job more than some of its pages.
constexpr size_t kQuietPages = 5;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
// Passthrough data carries a 16-bit count; pages go out in pieces of this size.
constexpr size_t kPassthroughPiece = 32 * 1024;

struct Options {
  std::string printer;
  std::optional<std::string> title;
  std::optional<std::string> output;
  std::vector<std::pair<std::string, std::string>> fields;  // in the order given
  std::optional<int> copies;
  std::optional<std::string> duplex, orientation, nup, paper;
  std::vector<std::pair<std::string, std::string>> features;  // printer description keyword, option
  TextEncoding encoding = TextEncoding::Detect;
  WatermarkOptions watermarks;
  std::vector<std::string> documents;
};

std::string OneOf(const std::string& option, const std::string& value, std::initializer_list<const char*> valid) {
  std::string list;
  for (const char* v : valid) {
    if (value == v) return value;
    list += list.empty() ? v : std::string(", ") + v;
  }
  throw UsageError(option + " must be one of " + list + ", not '" + value + "'");
}

bool IsDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "NAME=VALUE" split at its first '='.
std::pair<std::string, std::string> Assignment(const std::string& option, const std::string& text, const char* form) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) throw UsageError(option + " needs " + form + ", not '" + text + "'");
  return {text.substr(0, equals), text.substr(equals + 1)};
}

// --settings FILE: one FIELD=VALUE a line, as --set takes them. FILE may be a pipe (/dev/fd/N), so
// that a value such as the PIN never appears on a command line.
void ReadSettings(const std::string& file, std::vector<std::pair<std::string, std::string>>* fields) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Failure("cannot read the settings in " + file + ": " + std::strerror(errno));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) fields->push_back(Assignment("--settings", line, "FIELD=VALUE lines"));
  }
  if (in.bad()) throw Failure("cannot read the settings in " + file);
}

Options Parse(Args args) {
  Options options;
  const auto value = [&](size_t& i) -> const std::string& {
    if (i + 1 == args.size()) throw UsageError(args[i] + " needs a value");
    return args[++i];
  };
  const auto field = [&](std::string name, std::string text) { options.fields.emplace_back(std::move(name), std::move(text)); };
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded) {
      options.documents.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-P") {
      options.printer = value(i);
    } else if (arg == "-o") {
      options.output = value(i);
    } else if (arg == "--title") {
      options.title = value(i);
    } else if (arg == "--set") {
      options.fields.push_back(Assignment(arg, value(i), "FIELD=VALUE"));
    } else if (arg == "--settings") {
      ReadSettings(value(i), &options.fields);
    } else if (arg == "--feature") {
      options.features.push_back(Assignment(arg, value(i), "KEYWORD=OPTION"));
    } else if (arg == "--copies") {
      const std::string& text = value(i);
      int copies = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), copies);
      if (error != std::errc() || end != text.data() + text.size() || copies < 1 || copies > 9999)
        throw UsageError("--copies must be a number from 1 to 9999, not '" + text + "'");
      options.copies = copies;
    } else if (arg == "--duplex") {
      options.duplex = OneOf(arg, value(i), {"none", "long", "short"});
    } else if (arg == "--orientation") {
      options.orientation = OneOf(arg, value(i), {"portrait", "landscape"});
    } else if (arg == "--nup") {
      options.nup = OneOf(arg, value(i), {"1", "2", "4", "6", "9", "16", "booklet"});
    } else if (arg == "--paper") {
      options.paper = value(i);
    } else if (arg == "--encoding") {
      options.encoding = OneOf(arg, value(i), {"utf-8", "windows-1252"}) == "utf-8" ? TextEncoding::Utf8
                                                                                     : TextEncoding::Windows1252;
    } else if (arg == "--hold") {
      const std::string hold = OneOf(arg, value(i), {"confidential", "reserve", "repeat", "verify"});
      field("outputOption", hold == "confidential" ? "4" : hold == "reserve" ? "5" : hold == "repeat" ? "6" : "7");
    } else if (arg == "--user") {
      field("holdUserName", value(i));
    } else if (arg == "--pin") {
      field("holdPin", i + 1 < args.size() && IsDigits(args[i + 1]) ? args[++i] : AskForPin());
    } else if (arg == "--pin-file") {
      field("holdPin", ReadPinFile(value(i)));
    } else if (arg == "--fax") {
      field("outputOption", "3");
      field("faxCover.recipientFax", value(i));
    } else if (arg == "--station") {
      field("faxCover.stationId", value(i));
    } else if (arg == "--recipient") {
      field("faxCover.recipientName", value(i));
    } else if (ParseWatermarkOption(args, &i, &options.watermarks)) {
    } else if (arg.size() > 1 && arg.front() == '-') {
      throw UsageError("unknown option " + arg);
    } else {
      options.documents.push_back(arg);
    }
  }
  if (options.printer.empty()) throw UsageError("-P PRINTER is required");
  if (options.documents.empty()) throw UsageError("no document to print");
  return options;
}

// A scratch folder for converted documents, removed with everything in it. It is locked while in
// use, so that one left by a qvx print that was killed is removed by the next one.
class WorkDir {
 public:
  WorkDir() {
    const char* tmp = getenv("TMPDIR");
    const std::filesystem::path parent = tmp != nullptr && *tmp != 0 ? tmp : "/tmp";
    RemoveAbandoned(parent);
    std::string pattern = (parent / (std::string(kPrefix) + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw Failure("cannot create a temporary folder: " + std::string(std::strerror(errno)));
    path_ = pattern;
    lock_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_ >= 0) ::flock(lock_, LOCK_EX);
  }
  ~WorkDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    if (lock_ >= 0) ::close(lock_);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  static constexpr const char* kPrefix = "qvx-print-";

  // The user's own scratch folders that nobody holds and that are not brand new (one made this
  // instant may not be locked yet). The parent is a shared temporary folder of many entries: only
  // names are read until one is ours.
  static void RemoveAbandoned(const std::filesystem::path& parent) {
    DIR* folder = ::opendir(parent.c_str());
    if (folder == nullptr) return;
    std::error_code ec;
    while (const dirent* entry = ::readdir(folder)) {
      if (std::strncmp(entry->d_name, kPrefix, std::strlen(kPrefix)) != 0) continue;
      const std::filesystem::path path = parent / entry->d_name;
      struct stat info {};
      if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
          std::time(nullptr) - info.st_mtime < kSettleSeconds)
        continue;
      const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
      if (fd < 0) continue;
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) std::filesystem::remove_all(path, ec);
      ::close(fd);
    }
    ::closedir(folder);
  }
  static constexpr int kSettleSeconds = 10;

  std::filesystem::path path_;
  int lock_ = -1;
};

void Select(const Printer& printer, DEVMODEW* devmode, std::string_view feature, std::string_view option) {
  // The core driver keeps any selection and prints an unknown one with the description's default.
  if (feature != "%PagePerSheet" && !DescriptionOffers(printer.DescriptionFile(), feature, option))
    throw Failure("the printer's description has no " + std::string(option) + " for " + std::string(feature));
  if (!QvxSelectDevmodeOption(devmode, feature, option))
    throw Failure("cannot select " + std::string(option) + " for " + std::string(feature));
}

template <size_t N>
std::u16string_view Text(const WCHAR (&field)[N]) {
  size_t length = 0;
  while (length < N && field[length] != 0) ++length;
  return {field, length};
}

// The printer's paper size called name (in any case), as its driver spells it; an error naming
// the sizes it has when it has none of that name.
std::string PaperSizeNamed(Printer& printer, const std::string& name) {
  constexpr int kNameCharacters = 64;
  const int count = DeviceCapabilitiesW(printer.name().c_str(), nullptr, DC_PAPERNAMES, nullptr, nullptr);
  if (count < 0) throw Failure("cannot read the printer's paper sizes");
  std::vector<WCHAR> names(static_cast<size_t>(count) * kNameCharacters + 1);
  DeviceCapabilitiesW(printer.name().c_str(), nullptr, DC_PAPERNAMES, names.data(), nullptr);
  std::string list;
  for (int i = 0; i < count; ++i) {
    const std::string size = ToUtf8(Text(*reinterpret_cast<const WCHAR(*)[kNameCharacters]>(&names[i * kNameCharacters])));
    if (strcasecmp(size.c_str(), name.c_str()) == 0) return size;
    list += (list.empty() ? "" : ", ") + size;
  }
  throw UsageError("--paper: the printer has no paper size '" + name + "'; its sizes are " + list);
}

void ApplyCoreSettings(const Options& options, Printer& printer, DEVMODEW* devmode) {
  if (options.copies) {
    devmode->dmCopies = static_cast<SHORT>(*options.copies);
    devmode->dmFields |= DM_COPIES;
  }
  if (options.orientation) {
    devmode->dmOrientation = *options.orientation == "landscape" ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    devmode->dmFields |= DM_ORIENTATION;
  }
  if (options.duplex) {
    const bool none = *options.duplex == "none", isLong = *options.duplex == "long";
    devmode->dmDuplex = none ? DMDUP_SIMPLEX : isLong ? DMDUP_VERTICAL : DMDUP_HORIZONTAL;
    devmode->dmFields |= DM_DUPLEX;
    Select(printer, devmode, "Duplex", none ? "None" : isLong ? "DuplexNoTumble" : "DuplexTumble");
  }
  if (options.nup) Select(printer, devmode, "%PagePerSheet", *options.nup == "booklet" ? "Booklet" : *options.nup);
  if (options.paper) {
    const std::string size = PaperSizeNamed(printer, *options.paper);
    Select(printer, devmode, "PageSize", size);
    // The public form name is merged before the driver's own selection: it names the same size.
    std::fill(std::begin(devmode->dmFormName), std::end(devmode->dmFormName), u'\0');
    std::copy(size.begin(), size.end(), devmode->dmFormName);
    devmode->dmFields = (devmode->dmFields | DM_FORMNAME) & ~(DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH);
  }
  for (const auto& [feature, option] : options.features) Select(printer, devmode, feature, option);
}

// The Output Options page's checks, with its messages, on the settings the job goes with.
void CheckOutputSettings(const Printer& printer, const PluginDevmode& record) {
  if (const std::optional<std::string> message = PanelkitModule(printer.handle()).CheckOutputSettings(record))
    throw Failure(*message);
}

// What the job's destination had taken at the last report, in bytes: the spooler may send a job
// while it is still being made, so this is noted from the start; progress is shown once the pages
// are done.
ULONGLONG deliveredBytes = 0;
bool deliveryShown = false;

// Whether the bytes a destination has taken stay there when the job is cancelled: a printer on
// the line, a FIFO or a device keeps what it took; a file is replaced only by a whole job.
bool KeepsWhatItTook(const std::string& destination) {
  if (destination.starts_with("socket://")) return true;
  const std::string path = destination.starts_with("file:") ? destination.substr(5) : destination;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode));
}

class PrinterJob {
 public:
  PrinterJob(Printer& printer, const DEVMODEW* devmode) : printer_(printer) {
    hdc_ = CreateDCW(nullptr, printer.name().c_str(), nullptr, devmode);
    if (hdc_ == nullptr) throw Failure("cannot open a device context for the printer");
  }
  ~PrinterJob() {
    if (started_) AbortDoc(hdc_);
    DeleteDC(hdc_);
  }

  void Start(const std::u16string& name, const std::optional<std::u16string>& output) {
    output_ = output;
    DOCINFOW info{sizeof(DOCINFOW), name.c_str(), output ? output->c_str() : nullptr, nullptr, 0};
    const int job = StartDocW(hdc_, &info);
    if (job <= 0) throw Failure(Unfinished(GetLastError()));
    jobId_ = static_cast<DWORD>(job);
    started_ = true;
  }

  void SetPageCells(PageCells* cells) { cells_ = cells; }

  // A page of text, drawn with the graphics calls.
  void TextPage(const TextLayout& layout, const std::vector<std::u16string>& lines) {
    CancelOnSignals::Check();
    if (StartPage(hdc_) <= 0) throw Failure(Unfinished(GetLastError()));
    cells_->BeforeContent(hdc_);
    DrawTextPage(hdc_, layout, lines);
    cells_->AfterContent(hdc_);
    if (EndPage(hdc_) <= 0) throw Failure(Unfinished(GetLastError()));
    ++pages_;
  }
  TextLayout LayOut() const { return LayOutText(hdc_); }

  // The paper in points, as the device context lays the page out.
  PaperSize Paper() const {
    return {GetDeviceCaps(hdc_, PHYSICALWIDTH) * 72.0 / GetDeviceCaps(hdc_, LOGPIXELSX),
            GetDeviceCaps(hdc_, PHYSICALHEIGHT) * 72.0 / GetDeviceCaps(hdc_, LOGPIXELSY)};
  }

  // The document's prolog and setup, passed between pages so that they stay in effect for every
  // page that follows.
  void Prolog(const PostScriptDocument& document, int number, PaperSize paper) {
    Pass(DocumentHeader(number, document.structure.media.value_or(paper)));
    PassRange(document.file, document.structure.prolog);
    Pass("\n");
    PassRange(document.file, document.structure.setup);
    Pass(DocumentFooter(number));
  }

  void Page(const std::filesystem::path& file, const DscPage& page, int document, bool turn) {
    CancelOnSignals::Check();
    if (StartPage(hdc_) <= 0) throw Failure(Unfinished(GetLastError()));
    cells_->BeforeContent(hdc_);
    Pass(Header(document, turn, page.media));
    PassRange(file, page.range);
    Pass(PageFooter());
    cells_->AfterContent(hdc_);
    if (EndPage(hdc_) <= 0) throw Failure(Unfinished(GetLastError()));
    ++pages_;
  }

  // On a printer that prints one side at a time, a two-sided job asks the person to turn the
  // stack once its fronts are out (the driver's own prompt, in a process of its own).
  void PromptForOtherSide(const DEVMODEW& devmode) {
    if (devmode.dmDuplex == DMDUP_SIMPLEX || ExtEscape(hdc_, ESCAPE_MANUAL_DUPLEX_AVAILABLE, 0, nullptr, 0, nullptr) <= 0)
      return;
    ExtEscape(hdc_, ESCAPE_SHOW_MANUAL_DUPLEX_PROMPT, 0, nullptr, 0, nullptr);
  }

  // Ends the job and says what became of it, as lp does: the job, where it went, its pages.
  void Finish() {
    started_ = false;
    const bool ended = EndDoc(hdc_) > 0;
    const DWORD error = GetLastError();
    if (!ended && CancelOnSignals::Received() != 0 && deliveredBytes > 0 &&
        KeepsWhatItTook(ToUtf8(output_ ? *output_ : printer_.PortName())))
      throw Interrupted("cancelled while the printer took the job: it may print the part it took; nothing is left behind",
                        CancelOnSignals::Received());
    CancelOnSignals::Check();
    const std::string id = std::to_string(jobId_);
    DWORD needed = 0;
    GetJobW(printer_.handle(), jobId_, 1, nullptr, 0, &needed);
    std::vector<uint64_t> info(needed / sizeof(uint64_t) + 1);
    const auto* job = reinterpret_cast<const JOB_INFO_1W*>(info.data());
    const bool known = needed >= sizeof(JOB_INFO_1W) &&
                       GetJobW(printer_.handle(), jobId_, 1, reinterpret_cast<LPBYTE>(info.data()), needed, &needed);
    if (ended) {
      const std::string pages = std::to_string(pages_) + (pages_ == 1 ? " page" : " pages");
      const std::string where = output_ ? "written to " + ToUtf8(*output_)
                                        : "sent to printer '" + ToUtf8(printer_.name()) + "'";
      std::printf("job %s %s: %s\n", id.c_str(), where.c_str(), pages.c_str());
      return;
    }
    // A job whose port failed stays with its bytes and the reason.
    if (known && error == ERROR_WRITE_FAULT && job->pStatus != nullptr)
      throw Failure("job " + id + " was not delivered: " + ToUtf8(job->pStatus) + "\nits bytes are kept; 'qvx job resend " +
                    id + "' sends it again");
    throw Failure(Unfinished(error));
  }

 private:
  // Passthrough PostScript runs in the device context's space (device units, y down, origin at
  // the printable area's corner); a document's page expects PostScript's default user space
  // (points, y up, origin at the paper's bottom-left corner) within the page's cell.
  PagePlacement Placement(bool turn) const {
    return {{GetDeviceCaps(hdc_, LOGPIXELSX) / 72.0, 0, 0, -GetDeviceCaps(hdc_, LOGPIXELSY) / 72.0,
             static_cast<double>(-GetDeviceCaps(hdc_, PHYSICALOFFSETX)),
             static_cast<double>(GetDeviceCaps(hdc_, PHYSICALHEIGHT) - GetDeviceCaps(hdc_, PHYSICALOFFSETY))},
            Paper(),
            turn};
  }

  // The pages of a document mostly share one header: it is made again only when what it says changes.
  const std::string& Header(int document, bool turn, const std::optional<PaperSize>& media) {
    if (!header_ || header_->document != document || header_->turn != turn || header_->media != media)
      header_ = PageHeaderText{document, turn, media, PageHeader(document, Placement(turn), media)};
    return header_->text;
  }

  // A document's bytes in pieces, never more than one piece in memory, kept inside PostScript.
  // The document stays open from one range to the next.
  void PassRange(const std::filesystem::path& file, ByteRange range) {
    if (file != documentFile_ || !document_.is_open()) {
      document_.close();
      document_.open(file, std::ios::binary);
      documentFile_ = file;
    }
    document_.clear();
    document_.seekg(static_cast<std::streamoff>(range.offset));
    UelFilter filter;
    for (std::uint64_t left = range.size; left > 0;) {
      piece_.resize(static_cast<size_t>(std::min<std::uint64_t>(left, kPassthroughPiece)));
      document_.read(piece_.data(), static_cast<std::streamsize>(piece_.size()));
      if (!document_) throw Failure(file.string() + ": cannot read the document");
      Pass(filter.Pass(piece_));
      left -= piece_.size();
    }
    Pass(filter.Finish());
  }

  void Pass(std::string_view bytes) {
    for (size_t at = 0; at < bytes.size(); at += kPassthroughPiece) {
      const std::string_view piece = bytes.substr(at, kPassthroughPiece);
      const auto count = static_cast<WORD>(piece.size());
      escape_.assign(reinterpret_cast<const char*>(&count), sizeof count);
      escape_.append(piece);
      if (ExtEscape(hdc_, POSTSCRIPT_PASSTHROUGH, static_cast<int>(escape_.size()), escape_.data(), 0, nullptr) <= 0)
        throw Failure("the printer driver refused the document's PostScript");
    }
  }

  // Why the job could not be spooled or written, from the platform's error code.
  std::string Unfinished(DWORD error) const {
    const std::string cause = SpoolerError(error);
    return output_ ? "cannot write " + ToUtf8(*output_) + ": " + cause : "the job could not be spooled: " + cause;
  }

  Printer& printer_;
  std::optional<std::u16string> output_;
  DWORD jobId_ = 0;
  size_t pages_ = 0;  // the document's pages printed
  struct PageHeaderText {
    int document;
    bool turn;
    std::optional<PaperSize> media;
    std::string text;
  };
  std::optional<PageHeaderText> header_;
  std::ifstream document_;
  std::filesystem::path documentFile_;
  std::string piece_, escape_;  // buffers kept from one piece to the next
  HDC hdc_ = nullptr;
  bool started_ = false;
  PageCells* cells_ = nullptr;
};

// Whether a progress line (begun with "\r", not ended) stands on the terminal: whatever qvx says
// next, a failure too, begins on a line of its own.
bool progressLineOpen = false;

void EndProgressLine() {
  if (progressLineOpen) std::fputc('\n', stderr);
  progressLineOpen = false;
}

struct ProgressLineEnder {
  ~ProgressLineEnder() { EndProgressLine(); }
};

// Shown while a job goes to its port, once the sending takes long enough to be worth showing.
void WINAPI ShowDeliveryProgress(DWORD, ULONGLONG sent, ULONGLONG total) {
  deliveredBytes = sent;
  if (!deliveryShown) return;
  static const auto start = std::chrono::steady_clock::now();
  static bool shown = false;
  if (!shown && std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) return;
  shown = true;
  std::fprintf(stderr, "\rqvx print: sent %llu of %llu KB", static_cast<unsigned long long>(sent / 1024),
               static_cast<unsigned long long>(total / 1024));
  progressLineOpen = true;
  if (sent == total) EndProgressLine();
}

// A document as read before the job starts: a text (read again, line by line, as it prints) in
// its encoding, or its PostScript.
struct TextFile {
  std::filesystem::path path;
  TextEncoding encoding;
};
struct ReadDocument {
  std::optional<TextFile> text;
  PostScriptDocument postscript;
};

std::optional<ReadDocument> Read(const std::string& path, const Options& options, const std::filesystem::path& work,
                                 PaperSize paper) {
  const Recognised kind = RecogniseDocument(path);
  switch (kind.kind) {
    case DocumentKind::Empty:
      std::fprintf(stderr, "qvx print: %s: the document is empty; nothing of it is printed\n", path.c_str());
      return std::nullopt;
    case DocumentKind::Binary:
      throw Failure(path + ": not a PostScript, PDF or text document: it holds NUL bytes, which text does not");
    case DocumentKind::Text:
      return ReadDocument{TextFile{path, ResolveEncoding(path, options.encoding)}, {}};
    case DocumentKind::PostScript:
    case DocumentKind::Pdf:
      break;
  }
  ReadDocument document{std::nullopt, OpenDocument(path, kind, work, paper)};
  if (document.postscript.structure.pages.empty()) {
    std::fprintf(stderr, "qvx print: %s: the document has no pages; nothing of it is printed\n", path.c_str());
    return std::nullopt;
  }
  return document;
}

int RunPrint(Args args) {
  const CancelOnSignals cancelOnSignals;
  const Options options = Parse(args);
  Printer printer(options.printer);
  DevmodeBuffer devmode = Preferences(printer);
  PluginDevmode& record = PluginRecord(devmode.get());
  // The named watermarks first, so that --set can still change any of their fields.
  ApplyWatermarkChoice(options.watermarks, printer, &record);
  for (const auto& [name, text] : options.fields) SetField(record, name, text);
  ApplyCoreSettings(options, printer, devmode.get());
  CheckOutputSettings(printer, record);

  // Nothing reaches the printer before Start: a document that cannot be read stops the job here.
  PrinterJob job(printer, devmode.get());
  WorkDir work;
  std::vector<ReadDocument> documents;
  size_t totalPages = 0;
  for (const std::string& path : options.documents) {
    std::optional<ReadDocument> document = Read(path, options, work.path(), job.Paper());
    CancelOnSignals::Check();
    if (!document) continue;
    if (!document->text && record.blockPostScriptEscapes)
      throw Failure("PostScript and PDF documents cannot be printed while blockPostScriptEscapes is set: the driver "
                    "refuses their PostScript");
    totalPages += document->postscript.structure.pages.size();
    documents.push_back(std::move(*document));
  }
  if (documents.empty()) {
    std::fprintf(stderr, "qvx print: nothing to print\n");
    return 0;
  }
  PageCells cells(record, *devmode.get());
  job.SetPageCells(&cells);
  const std::u16string title =
      FromUtf8(options.title ? *options.title : std::filesystem::path(options.documents.front()).filename().string());
  std::optional<std::u16string> output;
  if (options.output) output = FromUtf8(std::filesystem::absolute(*options.output).string());
  const ProgressLineEnder progressLine;
  QvxSetDeliveryProgress(ShowDeliveryProgress);
  job.Start(title, output);
  // A landscape page is meant to be turned: only on portrait paper are pages turned to fit it.
  const bool turn = devmode.get()->dmOrientation != DMORIENT_LANDSCAPE;
  size_t printed = 0;
  std::chrono::steady_clock::time_point shown;
  for (size_t d = 0; d < documents.size(); ++d) {
    if (documents[d].text) {
      const TextLayout layout = job.LayOut();
      TextPager pager(layout, [&](std::vector<std::u16string>&& lines) { job.TextPage(layout, lines); });
      ReadTextLines(documents[d].text->path, documents[d].text->encoding,
                    [&](std::u16string&& text, bool lineEnds) {
                      pager.Continue(text);
                      if (lineEnds) pager.EndLine();
                    });
      pager.Finish();
      continue;
    }
    const PostScriptDocument& document = documents[d].postscript;
    const int number = static_cast<int>(d + 1);
    job.Prolog(document, number, job.Paper());
    for (const DscPage& page : document.structure.pages) {
      job.Page(document.file, page, number, turn);
      ++printed;
      const auto now = std::chrono::steady_clock::now();
      if (totalPages > kQuietPages && (printed == 1 || printed == totalPages || now - shown >= kProgressInterval)) {
        std::fprintf(stderr, "\rqvx print: page %zu of %zu", printed, totalPages);
        progressLineOpen = true;
        shown = now;
      }
    }
  }
  EndProgressLine();
  job.PromptForOtherSide(*devmode.get());
  deliveryShown = true;
  job.Finish();
  return 0;
}

const CommandRegistration kRegistration({"print", "print PostScript, PDF and text documents on a printer", kUsage, RunPrint});

}  // namespace
}  // namespace qvx
