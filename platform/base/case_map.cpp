#include "base/case_map.h"

namespace qvx::base {

char16_t ToUpperUnit(char16_t unit) {
  const unsigned u = unit;
  if (u >= 'a' && u <= 'z') return static_cast<char16_t>(u - 0x20);
  if (u < 0xB5) return unit;
  if (u == 0xB5) return 0x039C;
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char16_t>(u - 0x20);
  if (u == 0xFF) return 0x0178;
  // Latin Extended-A alternates upper/lower pairs, with the parity flipping at U+0139..U+0148
  // and U+0179..U+017E; U+0131 (dotless i) and U+0138 (kra) have no simple pair.
  if ((u >= 0x0100 && u <= 0x012F) || (u >= 0x0132 && u <= 0x0137) || (u >= 0x014A && u <= 0x0177))
    return static_cast<char16_t>(u & ~1u);
  if ((u >= 0x0139 && u <= 0x0148) || (u >= 0x0179 && u <= 0x017E))
    return static_cast<char16_t>((u & 1u) != 0 ? u : u - 1);
  if (u == 0x017F) return 'S';
  if (u >= 0x03B1 && u <= 0x03C9 && u != 0x03C2) return static_cast<char16_t>(u - 0x20);
  if (u == 0x03C2) return 0x03A3;
  if (u >= 0x0430 && u <= 0x044F) return static_cast<char16_t>(u - 0x20);
  if (u >= 0x0450 && u <= 0x045F) return static_cast<char16_t>(u - 0x50);
  return unit;
}

}  // namespace qvx::base
