// The hives of this machine: the default user's ".DEFAULT" and one per user, each a file below the
// state root's registry folder, opened once per process.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "registry/hive.h"

namespace qvx::registry {

inline constexpr char16_t kDefaultHive[] = u".DEFAULT";

// The named hive, its file created when missing. Null (with the result code) when the name cannot
// name a hive or its file cannot be opened.
std::shared_ptr<Hive> OpenHive(std::u16string_view name, LONG* error);

// ".DEFAULT" first, then the name of every user hive file present, sorted.
std::vector<std::u16string> ListHives();

// The present hive whose name equals `name` without regard to case; ERROR_FILE_NOT_FOUND when none.
std::shared_ptr<Hive> OpenPresentHive(std::u16string_view name, LONG* error);

}  // namespace qvx::registry
