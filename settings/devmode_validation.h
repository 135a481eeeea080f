// Range rules of the private record: a value that breaks its field's rule is replaced by that
// field's fallback; every other value is kept. Each operation does nothing and reports false for
// a null pointer, and reports true otherwise.
#pragma once

#include "plugin_devmode.h"

// Terminates the three text fields, then applies the rules for angle, fontStyle, effects,
// intensity, position and unitsInches.
bool ValidateWatermark(WatermarkSpec* watermark);
// Rewrites the header (size, signature, version), then applies the rules of every field,
// both watermark records, the fax cover information and the colour settings included.
// profileName and profileApplied are never touched.
bool ValidateDevmode(PluginDevmode* devmode);

// Forces NUL into the last character of every text field that validation terminates (not
// profileName, which has no rule) and touches nothing else: the one rule of validation that a
// record set from outside at print time gets.
void TerminateDevmodeTexts(PluginDevmode& devmode);
