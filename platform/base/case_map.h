// Simple (one unit to one unit) upper-case mapping for case-insensitive comparisons.
#pragma once

namespace qvx::base {

// Covers Latin (ASCII, Latin-1, Latin Extended-A), Greek and Cyrillic; other units map to
// themselves.
char16_t ToUpperUnit(char16_t unit);

}  // namespace qvx::base
