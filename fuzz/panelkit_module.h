// Panelkit's code compiled into a fuzzer reads its texts from its own module's string table: the
// built module's, found at PANELKIT_PATH.
#pragma once

#include <winbase.h>

#include <string>

#include "module_state.h"

inline int UsePanelkitModule() {
  const std::string path = PANELKIT_PATH;
  panelkit::SetModuleInstance(LoadLibraryW(std::u16string(path.begin(), path.end()).c_str()));
  return 0;
}
