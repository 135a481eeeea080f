// Terminating the text fields of a private record that arrived from outside, the one rule of
// validation that the set-private-device-mode escape applies.
#pragma once

#include "plugin_devmode.h"

// Forces NUL into the last character of every text field that validation terminates: those of the
// record, of its two watermarks and of its fax cover information (not profileName, which has no
// rule). Nothing else is touched.
void TerminateDevmodeTexts(PluginDevmode& devmode);
