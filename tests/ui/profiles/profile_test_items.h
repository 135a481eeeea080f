// A small set of core option items of every kind the profile store tells apart, bound to a real
// printer description's core UI object, and the sheet context that carries them.
#pragma once

#include <compstui.h>
#include <printoem.h>

#include <memory>
#include <string>

#include "psdriver/core_ui.h"
#include "psdriver/devmode_layout.h"
#include "sheet_context.h"

namespace profile_test {

// Indices into OptionItems::items.
enum Item { kPagesPerSheet, kNumericName, kResolution, kBanner, kHelpButton, kBare, kItemCount };

struct OptionItems {
  OptionItems();
  OptionItems(const OptionItems&) = delete;
  OptionItems& operator=(const OptionItems&) = delete;

  OPTPARAM nupChoices[7] = {};
  OPTTYPE listType = {};
  OPTTYPE upDownType = {};
  OPTTYPE comboType = {};
  OPTTYPE editType = {};
  OPTTYPE pushType = {};
  USERDATA nupData = {};
  WCHAR bannerText[128] = {};
  OPTITEM items[kItemCount] = {};
};

// The context of a sheet for printer, whose core UI object keeps its selections in core.
struct ProfileSheet {
  ProfileSheet(HANDLE printer, OptionItems& items);

  qvx::psdriver::CoreDevmode core{};
  std::unique_ptr<qvx::psdriver::CoreUiObject> object;
  OEMUIPSPARAM params{};
  PluginDevmode job{};
  std::unique_ptr<panelkit::SheetContext> context = std::make_unique<panelkit::SheetContext>();
};

// The driver's settings key below HKEY_CURRENT_USER, and it removed with everything below it.
std::u16string DriverKey(const std::u16string& driverName);
void RemoveDriverKey(const std::u16string& driverName);

}  // namespace profile_test
