// Key and value names compare without regard to case; the stored name keeps its first spelling and
// the folded form, stored beside it, is what lookups match. The folding is the platform's simple
// upper-case mapping (Latin, Greek, Cyrillic), so hives written earlier keep matching only while
// that mapping stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace qvx::registry {

std::u16string FoldName(std::u16string_view name);

bool NamesEqual(std::u16string_view a, std::u16string_view b);

}  // namespace qvx::registry
