// fontconfig's choices of font files, remembered across processes below the state root: reading
// fontconfig's configuration costs a process several milliseconds before its first match, far more
// than a job with a watermark spends drawing it. A remembered choice is used only while
// everything fontconfig chose from is as it was: its configuration files and their folders, its
// font folders, the chosen files, and the environment that names them. Internal to the platform.
#pragma once

#include <optional>
#include <string>

namespace qvx::gdi {

struct FontFileChoice {
  std::string file;
  int index = 0;
  std::string family;  // the family of the chosen face
};

// The choice remembered for the request; nothing when there is none or when what it was chosen
// from has changed since (then every remembered choice is forgotten).
std::optional<FontFileChoice> RememberedFontChoice(const std::string& family, int weight, bool italic);

// Remembers a choice fontconfig has just made (fontconfig is loaded and configured by then: what
// it chose from is read from it). A choice that cannot be kept only costs a later match.
void RememberFontChoice(const std::string& family, int weight, bool italic, const FontFileChoice& choice);

}  // namespace qvx::gdi
