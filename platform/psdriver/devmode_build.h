// Building and merging the core driver's parts of a full device mode (devmode_layout.h): the
// public DEVMODEW and the feature selections of CoreDevmode, which mirror each other for page
// size, duplex, resolution and colour. Internal to the platform.
#pragma once

#include <wingdi.h>

#include <string_view>

#include "psdriver/devmode_layout.h"
#include "psdriver/ppd_model.h"

namespace qvx::psdriver {

// Every feature of the description at its default.
void FillCoreDefaults(CoreDevmode& core, const PpdModel& model);

// Takes the source's selections that the description offers; others keep what target holds.
void MergeCore(const CoreDevmode& source, const PpdModel& model, CoreDevmode& target);

// The public part of a device mode for printerName with dmDriverExtra bytes behind it, its
// description-backed fields taken from core.
void FillPublicDefaults(DEVMODEW& devmode, std::u16string_view printerName, WORD driverExtra,
                        const PpdModel& model, const CoreDevmode& core);

// The fields that source's dmFields names (within its dmSize) are taken into target; those the
// description backs (paper size or form, duplex, resolution, colour) select their options in core.
// Values out of range are ignored.
void MergePublicFields(const DEVMODEW& source, const PpdModel& model, DEVMODEW& target, CoreDevmode& core);

// Writes the description-backed public fields from core's selections.
void SyncPublicFromCore(DEVMODEW& devmode, const PpdModel& model, const CoreDevmode& core);

}  // namespace qvx::psdriver
