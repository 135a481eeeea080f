/*
 * Turns a printer description and a device mode into property-sheet items, and the items'
 * selections back into the device mode. ForDocument and ForDevice build the set through Add, which
 * fills items_ and slots_ in step, so that one index names both an item and what it is bound to.
 * The choice is held in each item's Sel, which ChoiceText and Choose translate to and from text
 * and the Apply methods read. The records the items point to are owned here, so an item is usable
 * only as long as its CoreItems.
 */
#include "psdriver/core_items.h"

#include <algorithm>

#include "base/unicode.h"
#include "psdriver/devmode_build.h"

namespace qvx::psdriver {

namespace {

// The features each of the first two pages shows, with their labels and public identifiers.
struct PlacedFeature {
  std::string_view keyword;
  const char16_t* label;
  BYTE page;
  BYTE dmPubId;
};
constexpr PlacedFeature kPlacedFeatures[] = {
    {"Duplex", u"Print on Both Sides:", kLayoutPage, DMPUB_DUPLEX},
    {"OutputOrder", u"Page Order:", kLayoutPage, DMPUB_PAGEORDER},
    {kPagePerSheetFeature, u"Pages per Sheet:", kLayoutPage, DMPUB_NUP},
    {"InputSlot", u"Paper Source:", kPaperQualityPage, DMPUB_DEFSOURCE},
    {"PageSize", u"Paper Size:", kPaperQualityPage, DMPUB_FORMNAME},
    {"ColorModel", u"Color:", kPaperQualityPage, DMPUB_COLOR},
};

// The page region follows the page size, as the description's own selection code expects.
constexpr std::string_view kFollowsPageSize = "PageRegion";

const PlacedFeature* Placed(std::string_view keyword) {
  for (const PlacedFeature& placed : kPlacedFeatures)
    if (placed.keyword == keyword) return &placed;
  return nullptr;
}

std::u16string Label(const PpdFeature& feature) {
  return base::FromUtf8(feature.text.empty() ? feature.keyword : feature.text) + u":";
}

// A null keyword means nothing is selected, so the feature's default option is looked up instead.
// A keyword that matches no option gives 0, the first one.
LONG OptionIndex(const PpdFeature& feature, const char* keyword) {
  if (keyword == nullptr) keyword = feature.defaultOption.c_str();
  for (size_t i = 0; i < feature.options.size(); ++i)
    if (feature.options[i].keyword == keyword) return static_cast<LONG>(i);
  return 0;
}

}  // namespace

// The returned reference is good only until the next Add, because items_ is a vector and may move
// its records as it grows. The caller sets Sel or Flags at once. What the item points to sits in
// deques and keeps its address.
OPTITEM& CoreItems::Add(const std::u16string& name, BYTE page, BYTE dmPubId, Binding binding,
                        const PpdFeature* feature, const std::vector<std::u16string>& choices, BYTE type) {
  std::vector<OPTPARAM>& params = params_.emplace_back();
  for (const std::u16string& choice : choices) {
    OPTPARAM param{};
    param.cbSize = sizeof(OPTPARAM);
    // The item needs text that outlives the caller's choices, so it points into the copy held by
    // texts_.
    param.pData = texts_.emplace_back(choice).data();
    params.push_back(param);
  }
  OPTTYPE& optType = types_.emplace_back();
  optType.cbSize = sizeof(OPTTYPE);
  optType.Type = type;
  optType.Count = static_cast<WORD>(params.size());
  optType.pOptParam = params.data();

  OPTITEM item{};
  item.cbSize = sizeof(OPTITEM);
  item.DlgPageIdx = page;
  item.pName = texts_.emplace_back(name).data();
  item.pOptType = &optType;
  item.DMPubID = dmPubId;
  if (feature != nullptr) {
    USERDATA& data = userData_.emplace_back();
    data.dwSize = sizeof(USERDATA);
    // Taken before the item is pushed, so it equals the index the item is about to get.
    data.dwItemID = items_.size();
    // The keyword lives as long as the model, which these items keep.
    data.pKeyWordName = const_cast<PSTR>(feature->keyword.c_str());
    item.UserData = reinterpret_cast<ULONG_PTR>(&data);
  }
  items_.push_back(item);
  slots_.push_back(Slot{binding, feature});
  return items_.back();
}

void CoreItems::AddFeature(const PpdFeature& feature, const std::u16string& name, BYTE page, BYTE dmPubId,
                           const CoreDevmode* core) {
  std::vector<std::u16string> choices;
  for (const PpdOption& option : feature.options)
    choices.push_back(base::FromUtf8(option.text.empty() ? option.keyword : option.text));
  // The pages-per-sheet choices are a list, as the core driver has always shown them; its plug-ins
  // find the booklet among them by that.
  const BYTE type = dmPubId == DMPUB_NUP ? TVOT_LISTBOX : TVOT_COMBOBOX;
  OPTITEM& item = Add(name, page, dmPubId, Binding::Feature, &feature, choices, type);
  // Without a core part, or without a selection for this feature, the item starts on the default
  // option.
  item.Sel = OptionIndex(feature, core != nullptr ? SelectedOption(*core, feature.keyword) : nullptr);
}

std::unique_ptr<CoreItems> CoreItems::ForDocument(std::shared_ptr<const PpdModel> model, const DEVMODEW& devmode) {
  std::unique_ptr<CoreItems> items(new CoreItems(std::move(model)));
  const PpdModel& description = *items->model_;
  const CoreDevmode* core = CorePart(&devmode);

  OPTITEM& orientation = items->Add(u"Orientation:", kLayoutPage, DMPUB_ORIENTATION, Binding::Orientation, nullptr,
                                    {u"Portrait", u"Landscape"}, TVOT_COMBOBOX);
  orientation.Sel = devmode.dmOrientation == DMORIENT_LANDSCAPE ? 1 : 0;
  for (const PlacedFeature& placed : kPlacedFeatures)
    if (const PpdFeature* feature = description.FindFeature(placed.keyword))
      items->AddFeature(*feature, placed.label, placed.page, placed.dmPubId, core);

  // Advanced: the copies and collation, then every other feature a person chooses for a job.
  OPTITEM& copies = items->Add(u"Copies:", kAdvancedPage, DMPUB_COPIES_COLLATE, Binding::Copies, nullptr,
                               {u"", u"copies"}, TVOT_UDARROW);
  // For an up-down item the second parameter holds the range, IconID the lowest and lParam the
  // highest value. Sel is therefore the number of copies itself and not an index into the choices.
  copies.pOptType->pOptParam[1].IconID = 1;
  copies.pOptType->pOptParam[1].lParam = kMaxCopies;
  copies.Sel = std::clamp<LONG>(devmode.dmCopies, 1, kMaxCopies);
  OPTITEM& collate = items->Add(u"Collate:", kAdvancedPage, DMPUB_NONE, Binding::Collate, nullptr, {u"Off", u"On"},
                                TVOT_2STATES);
  collate.Sel = devmode.dmCollate == DMCOLLATE_TRUE ? 1 : 0;
  for (const PpdFeature& feature : description.Features()) {
    // Installable options belong to the device sheet, and placed features already have an item
    // above. The page region gets no item of its own because Apply sets it along with the page
    // size.
    if (feature.installable || Placed(feature.keyword) != nullptr || feature.keyword == kFollowsPageSize) continue;
    items->AddFeature(feature, Label(feature), kAdvancedPage, DMPUB_NONE, core);
  }
  return items;
}

std::unique_ptr<CoreItems> CoreItems::ForDevice(std::shared_ptr<const PpdModel> model, const CoreDevmode& core,
                                                std::u16string_view port) {
  std::unique_ptr<CoreItems> items(new CoreItems(std::move(model)));
  for (const PpdFeature& feature : items->model_->Features())
    if (feature.installable) items->AddFeature(feature, Label(feature), 0, DMPUB_NONE, &core);
  OPTITEM& portItem =
      items->Add(u"Port:", 0, DMPUB_NONE, Binding::Port, nullptr, {std::u16string(port)}, TVOT_COMBOBOX);
  // The port is shown for information: its item is disabled, and Apply writes nothing for it.
  portItem.Flags |= OPTIF_DISABLED;
  return items;
}

POPTITEM CoreItems::FindFeature(std::string_view keyword) {
  // Items without a feature, such as the orientation or the port, have a null slot feature and are
  // passed over.
  for (size_t i = 0; i < items_.size(); ++i)
    if (slots_[i].feature != nullptr && slots_[i].feature->keyword == keyword) return &items_[i];
  return nullptr;
}

POPTITEM CoreItems::FindPublic(BYTE dmPubId) {
  for (OPTITEM& item : items_)
    if (item.DMPubID == dmPubId) return &item;
  return nullptr;
}

std::u16string CoreItems::ChoiceText(const OPTITEM& item) const {
  // The index comes from the item's address, so the item must be the element of items_ itself and
  // not a copy of it.
  const size_t index = static_cast<size_t>(&item - items_.data());
  if (index >= items_.size()) return {};
  const Slot& slot = slots_[index];
  // Copies come before the range check because their Sel is a count: 5 copies would fail against a
  // Count of 2, yet the answer is "5".
  if (slot.binding == Binding::Copies) return base::FromUtf8(std::to_string(item.Sel));
  if (item.Sel < 0 || item.Sel >= item.pOptType->Count) return {};
  if (slot.feature != nullptr) return base::FromUtf8(slot.feature->options[static_cast<size_t>(item.Sel)].keyword);
  return item.pOptType->pOptParam[item.Sel].pData;
}

bool CoreItems::Choose(OPTITEM& item, std::u16string_view text) {
  const size_t index = static_cast<size_t>(&item - items_.data());
  if (index >= items_.size()) return false;
  for (WORD i = 0; i < item.pOptType->Count; ++i) {
    const Slot& slot = slots_[index];
    // Features are matched by option keyword, the same text ChoiceText gives, and not by the label
    // on the sheet. What ChoiceText returned for a feature can thus be handed back here.
    const std::u16string choice = slot.feature != nullptr ? base::FromUtf8(slot.feature->options[i].keyword)
                                                          : std::u16string(item.pOptType->pOptParam[i].pData);
    if (choice != text) continue;
    item.Sel = i;
    item.Flags |= OPTIF_CHANGED;
    return true;
  }
  return false;
}

void CoreItems::Apply(DEVMODEW& devmode) const {
  CoreDevmode* core = CorePart(&devmode);
  if (core == nullptr) return;
  // The selections go into the core part first, since SyncPublicFromCore at the end derives public
  // fields from them. A device mode without a core part is left wholly unchanged.
  Apply(*core);
  for (size_t i = 0; i < items_.size(); ++i) {
    const LONG sel = items_[i].Sel;
    switch (slots_[i].binding) {
      case Binding::Orientation:
        devmode.dmOrientation = sel == 1 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        devmode.dmFields |= DM_ORIENTATION;
        break;
      case Binding::Copies:
        // The clamp keeps the count within 1 to kMaxCopies whatever Sel holds, so it also fits the
        // SHORT field.
        devmode.dmCopies = static_cast<SHORT>(std::clamp<LONG>(sel, 1, kMaxCopies));
        devmode.dmFields |= DM_COPIES;
        break;
      case Binding::Collate:
        devmode.dmCollate = sel == 1 ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
        devmode.dmFields |= DM_COLLATE;
        break;
      // Features were written by the other Apply above, through the core part.
      case Binding::Feature:
      case Binding::Port:
        break;
    }
  }
  SyncPublicFromCore(devmode, *model_, *core);
}

void CoreItems::Apply(CoreDevmode& core) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    const PpdFeature* feature = slots_[i].feature;
    const LONG sel = items_[i].Sel;
    // A Sel outside the options writes nothing, so the selection core already had stays in force.
    if (feature == nullptr || sel < 0 || static_cast<size_t>(sel) >= feature->options.size()) continue;
    const std::string& option = feature->options[static_cast<size_t>(sel)].keyword;
    SetSelectedOption(core, feature->keyword, option);
    // The region takes the page size's option only if the description lists that same option for
    // it. With "A4" chosen and no "A4" region, the earlier region selection stays.
    if (feature->keyword == "PageSize" && model_->FindFeature(kFollowsPageSize) != nullptr &&
        model_->FindFeature(kFollowsPageSize)->FindOption(option) != nullptr)
      SetSelectedOption(core, kFollowsPageSize, option);
  }
}

}  // namespace qvx::psdriver
