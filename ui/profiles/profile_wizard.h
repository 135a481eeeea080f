// The profile import and export wizard: two pages each, a file page (templates 227 and 114) and
// a page for the profile's name (226) or descriptions (228), with the checks of
// profile_wizard_checks.h and their messages. The wizard accepts a file and names; what is read
// from or written into the file is up to its caller.
#pragma once

#include <windef.h>

#include "sheet_context.h"

namespace panelkit {

enum class ProfileWizard { Import, Export };

inline constexpr int kWizardFileCharacters = 520;
inline constexpr int kWizardDescriptionCharacters = 1024;

// What the wizard's boxes start with (when not empty) and, once it finished, what it accepted:
// the file, the profile name (import) or short description (export), and the long description.
struct ProfileWizardFields {
  WCHAR file[kWizardFileCharacters];
  WCHAR name[128];
  WCHAR description[kWizardDescriptionCharacters];
};

// Runs the wizard owned by owner, for the context's printer; true when it was finished.
bool RunProfileWizard(HWND owner, ProfileWizard wizard, SheetContext& context, ProfileWizardFields* fields = nullptr);

}  // namespace panelkit
