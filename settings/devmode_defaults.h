// Default values of the private record and its sub-records. Each operation does nothing for a
// null pointer. None of them writes padding.
#pragma once

#include "plugin_devmode.h"

void SetWatermarkDefaults(WatermarkSpec* watermark);
void SetFaxCoverDefaults(FaxCoverInfo* fax);
// Returns its argument.
ColorSettings* SetColorDefaults(ColorSettings* color);
// Writes the header and every field except watermarkOverPage, profileName and profileApplied,
// which keep what the buffer held. False only for a null pointer.
bool SetDevmodeDefaults(PluginDevmode* devmode);
