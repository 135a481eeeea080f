// The input of application escape 0x1000E (its layout in private_escape.h), read into an aligned
// record.
#pragma once

#include <wingdi.h>

#include <optional>

#include "private_escape.h"

namespace panelkit {

struct PageCell {
  int pageNumber;
  DEVMODEW devmode;  // an aligned copy of the one in the payload
  RECT cell;
  float scale;
};

// The fields of a payload of size bytes; nothing when it is missing, too short, or its device mode
// does not lie wholly inside it.
std::optional<PageCell> ReadPageCell(const void* payload, int size);

}  // namespace panelkit
