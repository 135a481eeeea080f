/*
 * Builds in memory the option items and the sheet context that the profile tests hand to panelkit,
 * and names and removes the driver's registry key. The items point at option types, choices and a
 * text buffer inside the same OptionItems. ProfileSheet then ties them to a core UI object opened
 * on the demo printer description. It only borrows the items, so they must outlive it.
 */
#include "profile_test_items.h"

#include <shlwapi.h>

#include <filesystem>

#include "devmode_defaults.h"
#include "psdriver/ppd_model.h"

namespace profile_test {

namespace {

// The position is the selection index: 2 means four pages per sheet and 6 the booklet.
constexpr const char16_t* kNupTexts[] = {u"1", u"2", u"4", u"6", u"9", u"16", u"Booklet"};

OPTTYPE TypeOf(BYTE kind, WORD count = 0, POPTPARAM params = nullptr) {
  OPTTYPE type{};
  type.cbSize = sizeof(OPTTYPE);
  type.Type = kind;
  type.Count = count;
  type.pOptParam = params;
  return type;
}

OPTITEM Named(LPWSTR name, BYTE dmPubId, POPTTYPE type) {
  OPTITEM item{};
  item.cbSize = sizeof(OPTITEM);
  item.pName = name;
  item.DMPubID = dmPubId;
  item.pOptType = type;
  return item;
}

}  // namespace

OptionItems::OptionItems() {
  for (int i = 0; i < 7; ++i) {
    nupChoices[i].cbSize = sizeof(OPTPARAM);
    nupChoices[i].pData = const_cast<LPWSTR>(kNupTexts[i]);
  }
  listType = TypeOf(TVOT_LISTBOX, 7, nupChoices);
  upDownType = TypeOf(TVOT_UDARROW);
  comboType = TypeOf(TVOT_COMBOBOX, 2);
  editType = TypeOf(TVOT_EDITBOX);
  pushType = TypeOf(TVOT_PUSHBUTTON);
  nupData.dwSize = sizeof(USERDATA);
  // This keyword links the item to the printer feature under which the core driver keeps its
  // selection.
  nupData.pKeyWordName = const_cast<PSTR>("%PagePerSheet");
  items[kPagesPerSheet] = Named(const_cast<LPWSTR>(u"Pages per Sheet:"), DMPUB_NUP, &listType);
  items[kPagesPerSheet].UserData = reinterpret_cast<ULONG_PTR>(&nupData);
  // The name is a number in place of a pointer, as with string resource identifiers, and must not
  // be read as text.
  items[kNumericName] = Named(reinterpret_cast<LPWSTR>(ULONG_PTR{4321}), DMPUB_NONE, &upDownType);
  items[kNumericName].Sel = 3;
  items[kResolution] = Named(const_cast<LPWSTR>(u"Resolution:"), DMPUB_NONE, &comboType);
  items[kResolution].Sel = 1;
  items[kBanner] = Named(const_cast<LPWSTR>(u"Banner text:"), DMPUB_NONE, &editType);
  // pSel shares its storage with Sel, so an edit box has a text pointer where the other items have
  // an index.
  items[kBanner].pSel = bannerText;
  std::u16string(u"Quarterly").copy(bannerText, 9);
  items[kHelpButton] = Named(const_cast<LPWSTR>(u"Help:"), DMPUB_NONE, &pushType);
  items[kBare] = Named(const_cast<LPWSTR>(u"Bare"), DMPUB_NONE, nullptr);
}

ProfileSheet::ProfileSheet(HANDLE printer, OptionItems& items) {
  object = std::make_unique<qvx::psdriver::CoreUiObject>(
      qvx::psdriver::PpdModel::Open(std::filesystem::path(PRINTERS_DIR) / "quorvex-demo.ppd"), &core);
  // The defaults must be in place before job is copied into the working record below.
  SetDevmodeDefaults(&job);
  params.cbSize = sizeof(params);
  params.hPrinter = printer;
  params.poemuiobj = object->get();
  params.pOEMDM = &job;
  context->sheetParams = &params;
  context->coreUi = qvx::psdriver::CoreUiHelper();
  context->workDevmode = job;
  context->driverItems = items.items;
  context->driverItemCount = kItemCount;
}

std::u16string DriverKey(const std::u16string& driverName) { return u"Software\\Quorvex\\PSPlugIn\\" + driverName; }

// SHDeleteKeyW also removes subkeys, which is needed because each profile is one.
void RemoveDriverKey(const std::u16string& driverName) { SHDeleteKeyW(HKEY_CURRENT_USER, DriverKey(driverName).c_str()); }

}  // namespace profile_test
