/*
 * Keeps a map from font requests to chosen files and mirrors it in a text file that later
 * processes read. The first lookup or store loads the file; it counts only if its tag, environment
 * line, closing line and the stamp of every listed path still match, otherwise the map starts
 * empty. Storing a choice adds it to the map and rewrites the whole file with fresh stamps. One
 * mutex guards the map within the process, and the public functions take it before they call
 * Loaded.
 */
#include "gdi/font_choices.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/cache_file.h"
#include "base/state_root.h"
#include "gdi/drawing_libraries.h"

namespace qvx::gdi {
namespace {

// One line each: the format, the environment, then "stamp", "choice" lines of tab-separated fields.
constexpr std::string_view kTag = "qvx font choices 1";
// What tells fontconfig where its configuration and fonts are.
constexpr const char* kEnvironment[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                                        "XDG_CONFIG_HOME", "XDG_DATA_HOME",   "XDG_CACHE_HOME"};

using Request = std::tuple<std::string, int, bool>;

struct Stamp {
  std::int64_t written = -1;  // nanoseconds; -1 when the path does not exist
  std::int64_t size = -1;
  bool operator==(const Stamp&) const = default;
};

struct Choices {
  bool loaded = false;
  std::map<Request, FontFileChoice> byRequest;
};

std::filesystem::path ChoicesFile() { return base::StateRoot() / "font-choices"; }

// Any failure of stat counts as missing and gives the -1 stamp, so a path that appears later no
// longer matches. A time of 5 s and 20 ns becomes 5000000020.
Stamp StampOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  return {std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec, std::int64_t(info.st_size)};
}

// Each value is followed by a tab, and an unset variable reads like an empty one. A value with a
// newline is split when read back, so Read then rejects the file.
std::string Environment() {
  std::string text;
  for (const char* name : kEnvironment) {
    const char* value = ::getenv(name);
    text += value != nullptr ? value : "";
    text += '\t';
  }
  return text;
}

// Fields of the file are separated by tabs and end with the line: text holding either cannot be kept.
bool Keepable(std::string_view text) { return text.find_first_of("\t\n") == std::string_view::npos; }

// Two tabs in a row give an empty field between them, and an empty line gives one empty field. The
// views point into the caller's text.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// The whole text must be one number in range: an empty field, 12x or an overflow fails.
bool Number(std::string_view text, std::int64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The remembered choices, when the file is whole and everything it was written from is unchanged.
std::map<Request, FontFileChoice> Read() {
  const std::string text = base::ReadCacheFile(ChoicesFile());
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    // Text after the last newline means the file was cut short.
    if (end == std::string::npos) return {};
    lines.push_back(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() < 3 || lines[0] != kTag || lines[1] != "environment\t" + Environment() || lines.back() != "end")
    return {};
  std::map<Request, FontFileChoice> choices;
  for (size_t i = 2; i + 1 < lines.size(); ++i) {
    const std::vector<std::string_view> f = Fields(lines[i]);
    std::int64_t a = 0, b = 0, c = 0;
    if (f.size() == 4 && f[0] == "stamp" && Number(f[2], a) && Number(f[3], b)) {
      // One changed stamp drops every choice, since a new font or rule could alter any of them.
      if (StampOf(std::string(f[1])) != Stamp{a, b}) return {};
    } else if (f.size() == 7 && f[0] == "choice" && Number(f[2], a) && Number(f[3], b) && Number(f[5], c)) {
      // The fields are family, weight, italic, file, face index and matched family. They are
      // copied into strings because the views end with text when this call returns.
      choices[{std::string(f[1]), int(a), b != 0}] = {std::string(f[4]), int(c), std::string(f[6])};
    } else {
      return {};
    }
  }
  return choices;
}

// Takes over list and frees it; the set drops duplicates.
void AddAll(std::set<std::string>& paths, FcStrList* list) {
  if (list == nullptr) return;
  while (FcChar8* path = Fonts().FcStrListNext(list)) paths.insert(reinterpret_cast<const char*>(path));
  Fonts().FcStrListDone(list);
}

std::string FromEnvironment(const char* name, const std::string& otherwise) {
  const char* value = ::getenv(name);
  return value != nullptr && *value != '\0' ? value : otherwise;
}

// Everything the choices were made from, as fontconfig has read it, and the user's own places
// that its configuration reads when they exist, so that one made later is seen.
std::set<std::string> Sources(const std::map<Request, FontFileChoice>& choices) {
  const std::string home = FromEnvironment("HOME", "/");
  const std::string config = FromEnvironment("XDG_CONFIG_HOME", home + "/.config") + "/fontconfig";
  std::set<std::string> paths = {config,
                                 config + "/fonts.conf",
                                 config + "/conf.d",
                                 home + "/.fonts.conf",
                                 home + "/.fonts.conf.d",
                                 home + "/.fonts",
                                 FromEnvironment("XDG_DATA_HOME", home + "/.local/share") + "/fonts"};
  // Kept apart from paths because these files also need their parent folder stamped: a folder's
  // time changes when a file is added to it or removed.
  std::set<std::string> files;
  AddAll(files, Fonts().FcConfigGetConfigFiles(nullptr));
  for (const std::string& file : files) {
    paths.insert(file);
    paths.insert(std::filesystem::path(file).parent_path().string());
  }
  AddAll(paths, Fonts().FcConfigGetConfigDirs(nullptr));
  AddAll(paths, Fonts().FcConfigGetFontDirs(nullptr));
  for (const auto& [request, choice] : choices) paths.insert(choice.file);
  return paths;
}

void Write(const std::map<Request, FontFileChoice>& choices) {
  std::string text = std::string(kTag) + "\nenvironment\t" + Environment() + "\n";
  for (const std::string& path : Sources(choices)) {
    // Nothing is written then, and the file stays as it was.
    if (!Keepable(path)) return;
    const Stamp stamp = StampOf(path);
    text += "stamp\t" + path + '\t' + std::to_string(stamp.written) + '\t' + std::to_string(stamp.size) + '\n';
  }
  for (const auto& [request, choice] : choices)
    text += "choice\t" + std::get<0>(request) + '\t' + std::to_string(std::get<1>(request)) + '\t' +
            (std::get<2>(request) ? "1" : "0") + '\t' + choice.file + '\t' + std::to_string(choice.index) + '\t' +
            choice.family + '\n';
  base::ReplaceCacheFile(ChoicesFile(), text + "end\n");
}

std::mutex& ChoicesMutex() {
  static std::mutex mutex;
  return mutex;
}

// Call with ChoicesMutex held. An empty result counts as loaded too, so the file is read once per
// process.
Choices& Loaded() {
  static Choices choices;
  if (!choices.loaded) {
    choices.byRequest = Read();
    choices.loaded = true;
  }
  return choices;
}

}  // namespace

// Returns a copy, since the map may change once the lock is released.
std::optional<FontFileChoice> RememberedFontChoice(const std::string& family, int weight, bool italic) {
  std::lock_guard lock(ChoicesMutex());
  const Choices& choices = Loaded();
  const auto found = choices.byRequest.find({family, weight, italic});
  if (found == choices.byRequest.end()) return std::nullopt;
  return found->second;
}

void RememberFontChoice(const std::string& family, int weight, bool italic, const FontFileChoice& choice) {
  if (!Keepable(family) || !Keepable(choice.file) || !Keepable(choice.family)) return;
  std::lock_guard lock(ChoicesMutex());
  Choices& choices = Loaded();
  choices.byRequest[{family, weight, italic}] = choice;
  Write(choices.byRequest);
}

}  // namespace qvx::gdi
