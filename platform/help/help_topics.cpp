/*
 * Turns a compiled help file into topic names and plain text. ReadHelpTopics opens the archive,
 * finds the contents object, picks out name and page path pairs with a regular expression, fetches
 * the pages through ReadObject and hands their bytes to HtmlText. The archive handle closes with
 * its owner on whichever return is taken. Searching and tag stripping work on narrow bytes, and
 * QvxFromUtf8 converts only the finished strings.
 */
#include "help_topics.h"

#include <chm_lib.h>

#include <cstring>
#include <memory>
#include <regex>

#include <qvx_platform.h>

namespace qvx::help {

namespace {

struct ChmCloser {
  void operator()(chmFile* file) const { chm_close(file); }
};
using Chm = std::unique_ptr<chmFile, ChmCloser>;

std::string ReadObject(chmFile* file, const std::string& name) {
  chmUnitInfo unit{};
  // Archive paths start with a slash. ContentsName yields one already, while the contents may list
  // "intro.htm", which becomes "/intro.htm".
  const std::string path = name.front() == '/' ? name : "/" + name;
  if (chm_resolve_object(file, path.c_str(), &unit) != CHM_RESOLVE_SUCCESS) return {};
  std::string bytes(static_cast<size_t>(unit.length), '\0');
  const LONGINT64 read = chm_retrieve_object(file, &unit, reinterpret_cast<unsigned char*>(bytes.data()), 0,
                                             static_cast<LONGINT64>(bytes.size()));
  // A short read trims the string to the bytes received, and a failed one leaves it empty, which
  // ReadHelpTopics takes as no page.
  bytes.resize(read > 0 ? static_cast<size_t>(read) : 0);
  return bytes;
}

// The contents file: the one object whose name ends in .hhc.
std::string ContentsName(chmFile* file) {
  std::string found;
  chm_enumerate(
      file, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES,
      [](chmFile*, chmUnitInfo* unit, void* context) {
        const std::string_view path = unit->path;
        if (path.size() > 4 && path.substr(path.size() - 4) == ".hhc") {
          *static_cast<std::string*>(context) = std::string(path);
          // Ends the enumeration, so the first match wins.
          return CHM_ENUMERATOR_SUCCESS;
        }
        return CHM_ENUMERATOR_CONTINUE;
      },
      &found);
  return found;
}

}  // namespace

std::u16string HtmlText(const std::string& page) {
  // What a person reads is the body; the head's title names the topic, which the list shows.
  const size_t body = page.find("<body");
  const std::string html = body == std::string::npos ? page : page.substr(body);
  std::string text;
  bool inTag = false, space = false;
  std::string tag;
  for (size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    if (inTag) {
      if (c != '>') {
        tag += c;
        continue;
      }
      inTag = false;
      // Attributes are cut off before the comparison: "br clear=all" is matched as "br".
      const std::string name = tag.substr(0, tag.find_first_of(" \t\r\n"));
      static const char* const kBreaks[] = {"/p", "br", "/li", "/dt", "/dd", "/h1", "/h2", "/title", "/ul", "/dl"};
      for (const char* block : kBreaks)
        if (strcasecmp(name.c_str(), block) == 0) {
          while (!text.empty() && text.back() == ' ') text.pop_back();
          // Adjacent block ends make a single break: "</li></ul>" adds one line feed, not two.
          if (!text.empty() && text.back() != '\n') text += '\n';
          space = false;
        }
      if (strcasecmp(name.c_str(), "dd") == 0 || strcasecmp(name.c_str(), "li") == 0) text += "  ";
      continue;
    }
    if (c == '<') {
      inTag = true;
      tag.clear();
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      // A run of white space is only remembered here and written as one space before the next
      // character, so "a \n b" reads "a b". At the start of a line it is dropped.
      space = !text.empty() && text.back() != '\n';
      continue;
    }
    if (space) text += ' ';
    space = false;
    text += c;
  }
  // The ampersand comes last so that nothing is decoded twice: "&amp;lt;" ends as the literal
  // "&lt;".
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
  for (const auto& [entity, character] : kEntities)
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::strlen(entity), character);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return QvxFromUtf8(text);
}

std::vector<HelpTopic> ReadHelpTopics(const std::string& file) {
  const Chm chm(chm_open(file.c_str()));
  if (chm == nullptr) return {};
  const std::string contents = ReadObject(chm.get(), ContentsName(chm.get()));
  std::vector<HelpTopic> topics;
  static const std::regex kEntry(
      R"re(<param\s+name="Name"\s+value="([^"]*)"\s*>\s*<param\s+name="Local"\s+value="([^"]*)")re",
      std::regex::icase);
  // The matches point into contents, which must stay alive and unchanged during the loop.
  for (auto it = std::sregex_iterator(contents.begin(), contents.end(), kEntry); it != std::sregex_iterator(); ++it) {
    const std::string page = ReadObject(chm.get(), (*it)[2].str());
    if (page.empty()) continue;
    topics.push_back(HelpTopic{QvxFromUtf8((*it)[1].str()), HtmlText(page)});
  }
  return topics;
}

}  // namespace qvx::help
