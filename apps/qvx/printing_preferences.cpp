#include "printing_preferences.h"

#include <winspool.h>

#include "command.h"

namespace qvx {

psdriver::DevmodeBuffer Preferences(Printer& printer) {
  const LONG size = DocumentPropertiesW(nullptr, printer.handle(), printer.name().data(), nullptr, nullptr, 0);
  if (size < static_cast<LONG>(sizeof(DEVMODEW))) throw Failure("cannot read the printing preferences");
  psdriver::DevmodeBuffer devmode(static_cast<size_t>(size));
  if (DocumentPropertiesW(nullptr, printer.handle(), printer.name().data(), devmode.get(), nullptr, DM_OUT_BUFFER) < 0)
    throw Failure("cannot read the printing preferences");
  return devmode;
}

PluginDevmode& PluginRecord(DEVMODEW* devmode) {
  for (const psdriver::PluginSection& section : psdriver::PluginSections(devmode))
    if (section.size == sizeof(PluginDevmode) && section.header->dwSignature == DEVMODE_SIGNATURE)
      return *reinterpret_cast<PluginDevmode*>(section.header);
  throw Failure("the printer's driver keeps no plug-in settings");
}

}  // namespace qvx
