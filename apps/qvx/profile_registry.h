// The current user's personal profiles for a printer's driver as the Profiles page keeps them in
// the registry: below the driver's settings key, "Profiles" with a key per profile, holding a
// REG_DWORD or REG_SZ value per core option and "CustomDevData", the plug-in's settings record.
#pragma once

#include <string>
#include <vector>

#include "printer_handle.h"
#include "profile_file.h"

namespace qvx {

// The names the Profiles page lists ("Factory Defaults" is kept but never listed), sorted.
std::vector<std::string> ProfileNames(Printer& printer);

// The stored profile; Failure when there is none of that name or it holds no settings record.
ProfileFile ReadStoredProfile(Printer& printer, const std::u16string& name);

// The profile stored under its name, all of it or, when a value cannot be written, none of it.
void StoreProfile(Printer& printer, const ProfileFile& profile);

}  // namespace qvx
