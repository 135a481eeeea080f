/*
 * Turns a ProfileFile into text and back. WriteProfileFile puts out the head lines, the options,
 * the settings and a closing end line, escaping names and texts so that each entry stays on one
 * line. Reader goes through such a text line by line: Read splits it, Take sorts each line by its
 * key, and TakeOption handles the option lines. The keys collected on the way serve both to refuse
 * repeats and to find missing settings at the end. A refusal is thrown as Failure, so a caller
 * gets a whole profile or none.
 */
#include "profile_file.h"

#include <charconv>
#include <set>
#include <string_view>

#include "command.h"
#include "devmode_defaults.h"
#include "devmode_fields.h"
#include "escaped_text.h"
#include "text_codes.h"

namespace qvx {

namespace {

// Begins with '#', so the reader skips it like any other comment line; it is not needed for a
// valid file.
constexpr std::string_view kHeading = "# Quorvex personal profile";
constexpr std::string_view kOptionPrefix = "option.";
constexpr std::string_view kTextPrefix = "text.";
constexpr std::string_view kEnd = "end";
// Both limits count UTF-16 units after unescaping, so a character outside the basic plane counts
// as two.
constexpr size_t kNameCharacters = 127;
constexpr size_t kLongDescriptionCharacters = 1023;

// Escapes '=' because the reader splits a line at its first " = ": the name "A = B" becomes "A
// \x3D B". This comes after OnOneLine, which would otherwise double the new backslash.
std::string NameOnOneLine(const std::u16string& name) {
  std::string line;
  for (const char c : OnOneLine(ToUtf8(name))) line += c == '=' ? std::string("\\x3D") : std::string(1, c);
  return line;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// OnOneLine read back; false for an escape it does not write.
bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // A backslash at the very end has nothing to escape, so the text is refused.
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        // The length is tested before each digit is read, so a cut "\x3" gives -1 and is refused.
        // "\x3D" gives 3 * 16 + 13 = 61, the equals sign.
        const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's own step then passes the last of the three characters.
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return true;
}

// Good for one Read, since the state is kept in the members. It holds only a view of the text,
// which must outlive it.
class Reader {
 public:
  Reader(std::string_view text, std::string expectedModel) : text_(text), expectedModel_(std::move(expectedModel)) {}

  ProfileFile Read() {
    // Comes before the first line, so that the values in the file are set on top of the defaults.
    SetDevmodeDefaults(&profile_.settings);
    size_t start = 0;
    while (start <= text_.size() && !ended_) {
      // A last line without a newline ends at the end of the text: find gives npos, and min brings
      // it down to the size.
      const size_t end = std::min(text_.find('\n', start), text_.size());
      std::string_view line = text_.substr(start, end - start);
      // Lets a file saved with CRLF line ends read the same; without this "end\r" would not match
      // the end line.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++number_;
      if (!line.empty() && line.front() != '#') Take(line);
      start = end + 1;
    }
    if (!ended_) throw Failure("the profile file ends before its 'end' line: it is cut off");
    // Only line ends and spaces may follow, so two files joined together are refused.
    for (; start < text_.size(); ++start)
      if (text_[start] != '\n' && text_[start] != '\r' && text_[start] != ' ')
        throw Failure("the profile file goes on after its 'end' line");
    if (profile_.name.empty()) throw Failure("the profile file names no profile ('profile = NAME')");
    // Defaults do not stand in for missing lines: each setting must have been given, so a profile
    // never mixes in values the file did not state.
    for (const FieldInfo& field : DevmodeFields())
      if (!seen_.contains(field.name)) throw Failure("the profile file has no line for the setting " + field.name);
    return profile_;
  }

 private:
  [[noreturn]] void Refuse(const std::string& why) const {
    throw Failure("line " + std::to_string(number_) + " of the profile file: " + why);
  }

  std::u16string Text(std::string_view value, size_t limit, const std::string& what) const {
    std::string raw;
    if (!Unescape(value, raw)) Refuse(what + " holds an escape that is not \\\\, \\n, \\r, \\t or \\xHH");
    // Checked after unescaping, because \xHH can build any byte, such as a lone \xFF.
    if (!IsUtf8(raw)) Refuse(what + " is not UTF-8 text");
    std::u16string text = FromUtf8(raw);
    // A NUL can come in as \x00, so it has to be looked for in the unescaped text.
    if (text.size() > limit || text.find(u'\0') != text.npos)
      Refuse(what + " is longer than " + std::to_string(limit) + " characters or holds a NUL");
    return text;
  }

  void Once(const std::string& key) {
    if (!seen_.insert(key).second) Refuse("'" + EscapedText(key) + "' is given twice");
  }

  void Take(std::string_view line) {
    if (line == kEnd) {
      ended_ = true;
      return;
    }
    // The first " = " splits the line, so a value may contain the same characters: "description =
    // a = b" gives the value "a = b".
    const size_t split = line.find(" = ");
    std::string key;
    std::string_view value;
    if (split != line.npos) {
      key = line.substr(0, split);
      value = line.substr(split + 3);
    } else if (line.ends_with(" =")) {
      key = line.substr(0, line.size() - 2);  // an empty value whose trailing space an editor took
    } else {
      Refuse("expected 'name = value' or 'end'");
    }
    // seen_ is empty only at the first entry. With the format line required there, a file of
    // another version is refused for its version, not for some line this reader does not know.
    if (seen_.empty() && key != "format") Refuse("a profile file begins with 'format = " + std::to_string(kProfileFormatVersion) + "'");
    Once(key);
    if (key == "format") {
      if (value != std::to_string(kProfileFormatVersion))
        Refuse("the file is a profile of format version " + EscapedText(value) + "; this qvx reads version " +
               std::to_string(kProfileFormatVersion));
    } else if (key == "model") {
      std::string model;
      // An exact comparison, with no folding of case or spaces.
      if (!Unescape(value, model) || model != expectedModel_)
        Refuse("the profile is for the model '" + EscapedText(model) + "', not for this printer's '" +
               EscapedText(expectedModel_) + "'");
      profile_.model = model;
    } else if (key == "profile") {
      profile_.name = Text(value, kNameCharacters, "the profile's name");
    } else if (key == "description") {
      profile_.description = Text(value, kNameCharacters, "the description");
    } else if (key == "long-description") {
      profile_.longDescription = Text(value, kLongDescriptionCharacters, "the long description");
    } else if (key.starts_with(kOptionPrefix) || key.starts_with(kTextPrefix)) {
      TakeOption(key, value);
    } else if (FindDevmodeField(key) != nullptr) {
      std::string raw;
      if (!Unescape(value, raw)) Refuse(key + " holds an escape that is not \\\\, \\n, \\r, \\t or \\xHH");
      try {
        SetField(profile_.settings, key, raw);
      } catch (const UsageError& refused) {
        // Rethrown as a Failure with the line number, since the fault lies in the file and not in
        // the command line.
        Refuse(refused.what());
      }
    } else {
      Refuse("'" + EscapedText(key) + "' is neither a core option nor a setting");
    }
  }

  void TakeOption(const std::string& key, std::string_view value) {
    const bool isText = key.starts_with(kTextPrefix);
    ProfileOption option;
    option.isText = isText;
    option.name = Text(std::string_view(key).substr(isText ? kTextPrefix.size() : kOptionPrefix.size()), kNameCharacters,
                       "the option's name");
    if (option.name.empty()) Refuse("an option without a name");
    // Once compares keys as they are spelt, so it cannot see that "option.A" and "text.A", or
    // "option.A" and "option.\x41", name the same option. The unescaped names are compared here.
    for (const ProfileOption& other : profile_.options)
      if (other.name == option.name) Refuse("the option '" + EscapedText(ToUtf8(option.name)) + "' is given twice");
    if (isText) {
      option.text = Text(value, kNameCharacters, "the option's text");
    } else {
      const auto parsed = std::from_chars(value.data(), value.data() + value.size(), option.selection);
      // from_chars stops at the first character it cannot use, so the end is compared too: "12x"
      // parses as 12 but is refused. An empty value, a sign and 4294967296 fail as well.
      if (parsed.ec != std::errc() || parsed.ptr != value.data() + value.size())
        Refuse("the option's selection '" + EscapedText(value) + "' is not a number from 0 to 4294967295");
    }
    profile_.options.push_back(std::move(option));
  }

  std::string_view text_;
  std::string expectedModel_;
  ProfileFile profile_;
  std::set<std::string> seen_;
  // Counts blank and comment lines too, so the number in a message matches what an editor shows.
  int number_ = 0;
  bool ended_ = false;
};

}  // namespace

// The format line must stay the first entry and the end line the last, as the reader insists on
// both.
std::string WriteProfileFile(const ProfileFile& profile) {
  std::string text = std::string(kHeading) + "\n";
  text += "format = " + std::to_string(kProfileFormatVersion) + "\n";
  text += "model = " + OnOneLine(profile.model) + "\n";
  text += "profile = " + OnOneLine(ToUtf8(profile.name)) + "\n";
  text += "description = " + OnOneLine(ToUtf8(profile.description)) + "\n";
  text += "long-description = " + OnOneLine(ToUtf8(profile.longDescription)) + "\n";
  for (const ProfileOption& option : profile.options) {
    if (option.isText)
      text += std::string(kTextPrefix) + NameOnOneLine(option.name) + " = " + OnOneLine(ToUtf8(option.text)) + "\n";
    else
      text += std::string(kOptionPrefix) + NameOnOneLine(option.name) + " = " + std::to_string(option.selection) + "\n";
  }
  text += FieldListing(profile.settings);
  text += std::string(kEnd) + "\n";
  return text;
}

ProfileFile ReadProfileFile(const std::string& text, const std::string& expectedModel) {
  return Reader(text, expectedModel).Read();
}

}  // namespace qvx
