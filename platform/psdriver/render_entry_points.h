// The core driver's own entry points, as the table its render plug-in's hooks pass calls on to.
#pragma once

#include <winddi.h>

#include <vector>

namespace qvx::psdriver {

std::vector<DRVFN> CoreFunctionTable();

// The table in use: the core driver's own, with every entry of the plug-in's table (hooks with
// an entry point) in place of the core entry of the same index.
std::vector<DRVFN> HookedTable(const std::vector<DRVFN>& core, const DRVENABLEDATA& plugin);

}  // namespace qvx::psdriver
