// The public device mode's fields by their published names, as `name = value` lines.
#pragma once

#include <wingdi.h>

#include <string>

namespace qvx {

// Every field of DEVMODEW in layout order; names as text up to their terminator.
std::string PublicFieldListing(const DEVMODEW& devmode);

}  // namespace qvx
