/*
 * Reads the running user's device mode for a printer and finds the plug-in's record in it.
 * Preferences asks the driver for the size and then fills a buffer of that size. PluginRecord
 * returns a reference into the device mode it is given, so that storage must outlive the
 * reference.
 */
#include "printing_preferences.h"

#include <qvx_platform.h>
#include <winspool.h>

#include "command.h"

namespace qvx {

DevmodeBuffer Preferences(Printer& printer) {
  const LONG size = DocumentPropertiesW(nullptr, printer.handle(), printer.name().data(), nullptr, nullptr, 0);
  // The cast keeps the comparison signed, so an error result of -1 counts as too small and not as
  // a huge size.
  if (size < static_cast<LONG>(sizeof(DEVMODEW))) throw Failure("cannot read the printing preferences");
  DevmodeBuffer devmode(static_cast<size_t>(size));
  if (DocumentPropertiesW(nullptr, printer.handle(), printer.name().data(), devmode.get(), nullptr, DM_OUT_BUFFER) < 0)
    throw Failure("cannot read the printing preferences");
  return devmode;
}

PluginDevmode& PluginRecord(DEVMODEW* devmode) {
  OEM_DMEXTRAHEADER* section = QvxFindPluginSection(devmode, DEVMODE_SIGNATURE, sizeof(PluginDevmode));
  if (section == nullptr) throw Failure("the printer's driver keeps no plug-in settings");
  return *reinterpret_cast<PluginDevmode*>(section);
}

}  // namespace qvx
