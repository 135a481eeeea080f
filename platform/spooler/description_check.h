// What a printer description must not hold to be installed, beyond what the PPD reader refuses: an
// unterminated quoted value (which swallows the rest of the file), page dimensions no paper has,
// and option code that would end the job's structure early or leave the printer's language (DSC
// end comments, the universal exit). JCL keywords carry the universal exit by design and are
// allowed it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvx::spooler {

// None when the description may be installed; else the first fault, as "line N: WHAT".
std::optional<std::string> CheckDescription(std::string_view text);

}  // namespace qvx::spooler
