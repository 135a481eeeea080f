/*
 * Combines a printer description with the options stored in a device mode, and derives from both
 * the settings a PostScript job starts with. The PpdFeatures constructor settles one option per
 * feature, and its queries answer from that selection and the model. BuildJobSetup then reads the
 * selection back for page size, resolution and pages per sheet, takes orientation, copies and
 * collation from the public device mode, and collects the feature code to send in its proper
 * order.
 */
#include "psdriver/ppd_features.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace qvx::psdriver {
namespace {

constexpr std::string_view kBookletDuplex = "DuplexTumble";

}  // namespace

PpdFeatures::PpdFeatures(std::shared_ptr<const PpdModel> model, const CoreDevmode* core) : model_(std::move(model)) {
  // selected_ runs parallel to the model's feature list: the entry at an index belongs to the
  // feature at that index.
  selected_.reserve(model_->Features().size());
  for (const PpdFeature& feature : model_->Features()) {
    const char* option = core != nullptr ? SelectedOption(*core, feature.keyword) : nullptr;
    // An option this description does not know, perhaps stored for another model, gives way to the
    // feature's default.
    selected_.push_back(option != nullptr && feature.FindOption(option) != nullptr ? std::string(option)
                                                                                   : feature.defaultOption);
  }
}

std::vector<std::string> PpdFeatures::Features() const {
  std::vector<std::string> keywords;
  for (const PpdFeature& feature : model_->Features()) keywords.push_back(feature.keyword);
  return keywords;
}

std::optional<std::vector<std::string>> PpdFeatures::Options(std::string_view feature) const {
  const PpdFeature* found = model_->FindFeature(feature);
  if (found == nullptr) return std::nullopt;
  std::vector<std::string> options;
  for (const PpdOption& option : found->options) options.push_back(option.keyword);
  return options;
}

std::optional<std::string> PpdFeatures::Selected(std::string_view feature) const {
  const PpdFeature* found = model_->FindFeature(feature);
  if (found == nullptr) return std::nullopt;
  // The feature's position is its distance from the start of the list, which requires FindFeature
  // to return a pointer into that same list and not to a copy.
  return selected_[static_cast<size_t>(found - model_->Features().data())];
}

std::optional<std::string> PpdFeatures::GlobalAttribute(std::string_view name) const {
  return model_->GlobalAttribute(name);
}

std::vector<std::string> PpdFeatures::GlobalAttributes() const { return model_->GlobalAttributeNames(); }

PsJobSetup BuildJobSetup(const PpdFeatures& features, const DEVMODEW& publicDevmode, std::string forUser) {
  PsJobSetup setup;
  setup.forUser = std::move(forUser);
  const PpdModel& model = features.Model();
  if (const auto size = features.Selected(kPageSizeFeature)) {
    if (const PpdPageSize* page = model.FindPageSize(*size)) {
      setup.sheetWidth = page->width;
      setup.sheetHeight = page->length;
      setup.imageableLeft = page->left;
      setup.imageableBottom = page->bottom;
      setup.imageableRight = page->right;
      setup.imageableTop = page->top;
    }
  }
  if (const auto resolution = features.Selected(kResolutionFeature)) {
    // One value has to serve both directions, so the larger is used: 600 by 1200 gives 1200.
    // Without a parsed resolution the setup keeps its default.
    if (const auto dpi = PpdModel::ParseResolution(*resolution)) setup.resolution = std::max(dpi->first, dpi->second);
  }
  setup.landscape = publicDevmode.dmOrientation == DMORIENT_LANDSCAPE;
  // A copy count of zero or below becomes 1.
  setup.copies = std::max<int>(1, publicDevmode.dmCopies);
  setup.collate = publicDevmode.dmCollate == DMCOLLATE_TRUE;
  if (const auto perSheet = features.Selected(kPagePerSheetFeature)) {
    if (*perSheet == "Booklet") {
      setup.booklet = true;
    } else {
      // Reads the leading digits, so "4" gives 4; a value that does not start with a digit leaves
      // the default in place.
      std::from_chars(perSheet->data(), perSheet->data() + perSheet->size(), setup.pagesPerSheet);
    }
  }

  std::vector<const PpdFeature*> sent;
  for (const PpdFeature& feature : model.Features()) {
    // JCL code is not PostScript and has no place among the features sent within the job's setup.
    if (feature.synthesized || feature.installable || feature.keyword == "PageRegion" ||
        feature.section == CodeSection::Jcl || feature.section == CodeSection::Exit)
      continue;
    sent.push_back(&feature);
  }
  // Stable, so features of equal order stay in the description's sequence: orders 20, 10, 10 come
  // out as second, third, first.
  std::stable_sort(sent.begin(), sent.end(), [](const PpdFeature* a, const PpdFeature* b) { return a->order < b->order; });
  for (const PpdFeature* feature : sent) {
    auto option = features.Selected(feature->keyword);
    // A booklet's sheets are printed on both sides and turned on their short edge, for the fold.
    if (setup.booklet && feature->keyword == kDuplexFeature && feature->FindOption(kBookletDuplex) != nullptr)
      option = std::string(kBookletDuplex);
    const PpdOption* chosen = option ? feature->FindOption(*option) : nullptr;
    // A choice without code has nothing to send, and an option the feature does not list is passed
    // over.
    if (chosen == nullptr || chosen->code.empty()) continue;
    setup.features.push_back({feature->keyword, chosen->keyword, chosen->code});
  }
  return setup;
}

}  // namespace qvx::psdriver
