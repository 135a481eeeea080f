/*
 * Folds names one UTF-16 unit at a time, so the length never changes and NamesEqual can reject
 * names of different lengths before comparing any unit.
 */
#include "registry/name_folding.h"

#include "base/case_map.h"

namespace qvx::registry {

std::u16string FoldName(std::u16string_view name) {
  std::u16string folded(name);
  for (char16_t& c : folded) c = qvx::base::ToUpperUnit(c);
  return folded;
}

bool NamesEqual(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (qvx::base::ToUpperUnit(a[i]) != qvx::base::ToUpperUnit(b[i])) return false;
  return true;
}

}  // namespace qvx::registry
