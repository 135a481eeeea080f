// Key and value names compare without regard to case; the stored name keeps its first spelling and
// the folded form is what lookups match.
#pragma once

#include <string>
#include <string_view>

namespace qvx::registry {

// Upper-cases the letters of ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic, code unit by
// code unit; everything else is kept.
std::u16string FoldName(std::u16string_view name);

bool NamesEqual(std::u16string_view a, std::u16string_view b);

}  // namespace qvx::registry
