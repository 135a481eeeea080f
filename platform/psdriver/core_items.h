// The core driver's own option items: what its document sheet (Layout, Paper/Quality, Advanced)
// and its device sheet (the installable options and the port) show, made from the printer
// description and a device mode, and written back into it. The items are the common property-sheet
// UI's OPTITEM records; those of description features carry a USERDATA with the feature keyword,
// which the UI plug-in reads (its CommonUIProp and callback). Internal to the platform.
#pragma once

#include <compstui.h>
#include <printoem.h>
#include <wingdi.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "psdriver/devmode_layout.h"
#include "psdriver/ppd_model.h"

namespace qvx::psdriver {

// DlgPageIdx of the document sheet's pages, and their titles.
enum DocumentPage : BYTE { kLayoutPage = 0, kPaperQualityPage = 1, kAdvancedPage = 2 };
inline constexpr const char16_t* kDocumentPageTitles[] = {u"Layout", u"Paper/Quality", u"Advanced"};
inline constexpr const char16_t* kDevicePageTitle = u"Device Settings";

inline constexpr LONG kMaxCopies = 999;

class CoreItems {
 public:
  // The document sheet's items for devmode (a full device mode of this driver).
  static std::unique_ptr<CoreItems> ForDocument(std::shared_ptr<const PpdModel> model, const DEVMODEW& devmode);
  // The device sheet's items: the installable options as core selects them, and the printer's port
  // (shown, not changed here).
  static std::unique_ptr<CoreItems> ForDevice(std::shared_ptr<const PpdModel> model, const CoreDevmode& core,
                                              std::u16string_view port);

  CoreItems(const CoreItems&) = delete;
  CoreItems& operator=(const CoreItems&) = delete;

  POPTITEM items() { return items_.data(); }
  WORD count() const { return static_cast<WORD>(items_.size()); }

  // The item of a description feature, or null.
  POPTITEM FindFeature(std::string_view keyword);
  // The first item with that DMPubID, or null.
  POPTITEM FindPublic(BYTE dmPubId);

  // An item's choice as its option keyword (features) or text (others); empty for none.
  std::u16string ChoiceText(const OPTITEM& item) const;
  // Selects the choice whose text is `text`; false when the item has none of that text.
  bool Choose(OPTITEM& item, std::u16string_view text);

  // Writes every item's choice into devmode: the selections of the core part, and the public
  // fields (orientation, copies, collation, then those the description backs, from the selections).
  void Apply(DEVMODEW& devmode) const;
  // The device sheet's choices into core's selections.
  void Apply(CoreDevmode& core) const;

 private:
  enum class Binding { Feature, Orientation, Copies, Collate, Port };
  struct Slot {
    Binding binding;
    const PpdFeature* feature;  // Binding::Feature
  };

  explicit CoreItems(std::shared_ptr<const PpdModel> model) : model_(std::move(model)) {}
  OPTITEM& Add(const std::u16string& name, BYTE page, BYTE dmPubId, Binding binding, const PpdFeature* feature,
               const std::vector<std::u16string>& choices, BYTE type);
  void AddFeature(const PpdFeature& feature, const std::u16string& name, BYTE page, BYTE dmPubId, const CoreDevmode* core);

  std::shared_ptr<const PpdModel> model_;
  std::vector<OPTITEM> items_;
  std::vector<Slot> slots_;
  // Storage the items point into; a deque never moves what it holds.
  std::deque<std::u16string> texts_;
  std::deque<std::vector<OPTPARAM>> params_;
  std::deque<OPTTYPE> types_;
  std::deque<USERDATA> userData_;
};

}  // namespace qvx::psdriver
