// Whether the private settings stored in a profile are those of the sheet: the fields that make a
// profile what it is. The header, the account number, the profile's own name, the fax cover parts
// and every watermark field but the names are not compared.
#pragma once

#include "plugin_devmode.h"

namespace panelkit {

bool DevmodeFieldsEqual(const PluginDevmode& stored, const PluginDevmode& work);

}  // namespace panelkit
