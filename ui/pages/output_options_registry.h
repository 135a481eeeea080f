// What the Output Options page remembers per user and printer driver, in the driver's settings
// key: the last user name typed for held jobs ("LastUserName") and the fax details ("FaxInfo").
// Every operation opens and closes its key; failures are false and change nothing.
#pragma once

#include <windef.h>

#include "plugin_devmode.h"

namespace panelkit {

inline constexpr int kLastUserNameCharacters = 26;

// name has room for kLastUserNameCharacters; it is terminated when the value was read.
bool ReadLastUserName(HANDLE printer, WCHAR* name);
// Names of 25 characters or more are refused.
bool WriteLastUserName(HANDLE printer, const WCHAR* name);

// A stored value shorter than the record fills its leading part.
bool ReadFaxInfo(HANDLE printer, FaxCoverInfo* info);
bool WriteFaxInfo(HANDLE printer, const FaxCoverInfo& info);

}  // namespace panelkit
