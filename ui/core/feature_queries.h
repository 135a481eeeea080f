// Questions about the printer description, asked through the core driver's helper. Both are false
// when the keyword, the helper or the UI object is missing.
#pragma once

#include <prcomoem.h>

namespace panelkit {

// The feature's current setting is the option "True" (in any case).
bool FeatureIsTrue(PCSTR keyword, IPrintCoreUI2* coreUi, POEMUIOBJ poemuiobj);

// The description defines the feature with at least one option.
bool FeatureIsDefined(PCSTR keyword, IPrintCoreUI2* coreUi, POEMUIOBJ poemuiobj);

}  // namespace panelkit
