// The class Panelkit serves, the one the core driver asks every UI plug-in for.
#pragma once

#include <unknwn.h>

namespace panelkit {

// {ABCE80D7-9F46-11D1-882A-00C04FB961EC}
inline constexpr CLSID kUiPluginClass = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};

}  // namespace panelkit
