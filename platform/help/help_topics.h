// A compiled help file's topics: their names from its table of contents and their pages as text.
#pragma once

#include <string>
#include <vector>

namespace qvx::help {

struct HelpTopic {
  std::u16string name;
  std::u16string text;  // the page without its markup, paragraphs on lines of their own
};

// In the order of the contents; empty when the file cannot be read or has no contents.
std::vector<HelpTopic> ReadHelpTopics(const std::string& file);

// HTML as the text a person reads: tags dropped, blocks ended by line breaks, entities decoded.
std::u16string HtmlText(const std::string& html);

}  // namespace qvx::help
