/*
 * Creates and merges the two halves of a device mode that describe the same choices, the public
 * DEVMODEW fields and the keyword selections in CoreDevmode. For page size, duplex, resolution and
 * colour the selections decide: public values coming in are translated to keywords and selected in
 * core, and SyncPublicFromCore then rewrites the public fields from there. Other public fields are
 * copied directly once they pass their checks. FillCoreDefaults has to run before
 * FillPublicDefaults, which reads the selections.
 */
#include "psdriver/devmode_build.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace qvx::psdriver {

namespace {

struct PaperName {
  SHORT code;
  std::string_view keyword;
};
// Read in both directions: from code to keyword when public fields are merged, and from keyword to
// code when they are written back. A size missing here is reported as DMPAPER_USER and can still
// be chosen by form name.
constexpr PaperName kPapers[] = {
    {DMPAPER_LETTER, "Letter"}, {DMPAPER_LEGAL, "Legal"}, {DMPAPER_A4, "A4"}, {DMPAPER_A5, "A5"}};

struct DuplexName {
  SHORT code;
  std::string_view keyword;
};
constexpr DuplexName kDuplexModes[] = {
    {DMDUP_SIMPLEX, "None"}, {DMDUP_VERTICAL, "DuplexNoTumble"}, {DMDUP_HORIZONTAL, "DuplexTumble"}};

// The flags owned by SyncPublicFromCore. They are never taken over from a source's dmFields,
// because they must describe what core holds and not what the source asked for.
constexpr DWORD kMirroredFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME | DM_DUPLEX |
                                  DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLOR;

// Follows the same rule as CurrentOption but works on a bare model and core record: a selection
// the description offers, else the default, else null.
const PpdOption* Current(const PpdModel& model, const CoreDevmode& core, std::string_view keyword) {
  const PpdFeature* feature = model.FindFeature(keyword);
  if (feature == nullptr) return nullptr;
  if (const char* selected = SelectedOption(core, keyword))
    if (const PpdOption* option = feature->FindOption(selected)) return option;
  return feature->FindOption(feature->defaultOption);
}

// Ignores an option the description does not offer, so the earlier selection stays in force. The
// merge functions depend on this to pass on wishes without checking them first.
void Select(const PpdModel& model, CoreDevmode& core, std::string_view feature, std::string_view option) {
  const PpdFeature* found = model.FindFeature(feature);
  if (found != nullptr && found->FindOption(option) != nullptr) SetSelectedOption(core, feature, option);
}

// A point is 1/72 inch and an inch is 254 tenths of a millimetre. Letter at 612 by 792 points
// gives 2159 by 2794.
SHORT TenthsOfMillimetre(float points) { return static_cast<SHORT>(std::lround(points * 2540.0 / 720.0)); }

// Stops at the terminator or at capacity, so a name that fills its array without a terminator is
// read no further. One character outside printable ASCII discards the whole name rather than
// giving a partial match.
std::string Narrow(const WCHAR* text, size_t capacity) {
  std::string narrow;
  for (size_t i = 0; i < capacity && text[i] != 0; ++i) {
    if (text[i] > 0x7E || text[i] < 0x20) return {};
    narrow += static_cast<char>(text[i]);
  }
  return narrow;
}

// The public fields the source really holds: a shorter (older) public part ends before some.
DWORD FieldsWithin(const DEVMODEW& devmode) {
  struct Extent {
    DWORD field;
    // Offset just past the field. dmOrientation ends at 78 and dmPaperSize at 80, so a source with
    // a dmSize of 78 keeps DM_ORIENTATION and loses DM_PAPERSIZE.
    size_t end;
  };
  const Extent extents[] = {
      {DM_ORIENTATION, offsetof(DEVMODEW, dmOrientation) + sizeof(SHORT)},
      {DM_PAPERSIZE, offsetof(DEVMODEW, dmPaperSize) + sizeof(SHORT)},
      {DM_PAPERLENGTH, offsetof(DEVMODEW, dmPaperLength) + sizeof(SHORT)},
      {DM_PAPERWIDTH, offsetof(DEVMODEW, dmPaperWidth) + sizeof(SHORT)},
      {DM_SCALE, offsetof(DEVMODEW, dmScale) + sizeof(SHORT)},
      {DM_COPIES, offsetof(DEVMODEW, dmCopies) + sizeof(SHORT)},
      {DM_DEFAULTSOURCE, offsetof(DEVMODEW, dmDefaultSource) + sizeof(SHORT)},
      {DM_PRINTQUALITY, offsetof(DEVMODEW, dmPrintQuality) + sizeof(SHORT)},
      {DM_COLOR, offsetof(DEVMODEW, dmColor) + sizeof(SHORT)},
      {DM_DUPLEX, offsetof(DEVMODEW, dmDuplex) + sizeof(SHORT)},
      {DM_YRESOLUTION, offsetof(DEVMODEW, dmYResolution) + sizeof(SHORT)},
      {DM_TTOPTION, offsetof(DEVMODEW, dmTTOption) + sizeof(SHORT)},
      {DM_COLLATE, offsetof(DEVMODEW, dmCollate) + sizeof(SHORT)},
      {DM_FORMNAME, offsetof(DEVMODEW, dmFormName) + sizeof(DEVMODEW::dmFormName)},
      {DM_NUP, offsetof(DEVMODEW, dmNup) + sizeof(DWORD)},
  };
  DWORD fields = 0;
  for (const Extent& extent : extents)
    if (extent.end <= devmode.dmSize) fields |= extent.field;
  // Flags of fields missing from the table are dropped too, so a field must be listed above before
  // MergePublicFields can take it.
  return devmode.dmFields & fields;
}

}  // namespace

void FillCoreDefaults(CoreDevmode& core, const PpdModel& model) {
  // SetSelectedOption searches and appends by selectionCount, so the record must be zeroed before
  // the first selection is added.
  std::memset(&core, 0, sizeof(core));
  core.dwSize = sizeof(CoreDevmode);
  core.dwSignature = kCoreDevmodeSignature;
  core.dwVersion = kCoreDevmodeVersion;
  for (const PpdFeature& feature : model.Features())
    if (!feature.defaultOption.empty()) SetSelectedOption(core, feature.keyword, feature.defaultOption);
}

void MergeCore(const CoreDevmode& source, const PpdModel& model, CoreDevmode& target) {
  // The second bound keeps the loop inside the array whatever count the source declares.
  for (DWORD i = 0; i < source.selectionCount && i < kMaxFeatureSelections; ++i) {
    const FeatureSelection& selection = source.selections[i];
    // Both texts become string views by searching for their terminator, so an entry without one
    // within its capacity is skipped before that search could run past it.
    if (std::memchr(selection.feature, 0, kKeywordCapacity) == nullptr ||
        std::memchr(selection.option, 0, kKeywordCapacity) == nullptr)
      continue;
    Select(model, target, selection.feature, selection.option);
  }
}

void FillPublicDefaults(DEVMODEW& devmode, std::u16string_view printerName, WORD driverExtra,
                        const PpdModel& model, const CoreDevmode& core) {
  // Clears only the public part. The core record behind it is already filled and must survive,
  // since it is read at the end.
  std::memset(&devmode, 0, sizeof(devmode));
  // Cut to leave room for the terminator that the memset has put in place.
  const size_t nameLength = std::min(printerName.size(), size_t{CCHDEVICENAME - 1});
  std::copy_n(printerName.begin(), nameLength, devmode.dmDeviceName);
  devmode.dmSpecVersion = DM_SPECVERSION;
  devmode.dmDriverVersion = kCoreDriverVersion;
  devmode.dmSize = sizeof(DEVMODEW);
  devmode.dmDriverExtra = driverExtra;
  // Lists only the fields set directly here; SyncPublicFromCore adds the flags of the mirrored
  // ones.
  devmode.dmFields = DM_ORIENTATION | DM_SCALE | DM_COPIES | DM_COLLATE | DM_TTOPTION;
  devmode.dmOrientation = DMORIENT_PORTRAIT;
  devmode.dmScale = 100;
  devmode.dmCopies = 1;
  devmode.dmCollate = DMCOLLATE_FALSE;
  devmode.dmTTOption = 1;
  SyncPublicFromCore(devmode, model, core);
}

// A value that fails its check leaves the target's value as it was. Mirrored fields are not copied
// at all but go through Select into core.
void MergePublicFields(const DEVMODEW& source, const PpdModel& model, DEVMODEW& target, CoreDevmode& core) {
  const DWORD fields = FieldsWithin(source);
  if ((fields & DM_ORIENTATION) &&
      (source.dmOrientation == DMORIENT_PORTRAIT || source.dmOrientation == DMORIENT_LANDSCAPE))
    target.dmOrientation = source.dmOrientation;
  if ((fields & DM_SCALE) && source.dmScale >= 1 && source.dmScale <= 1000) target.dmScale = source.dmScale;
  if ((fields & DM_COPIES) && source.dmCopies >= 1) target.dmCopies = source.dmCopies;
  if ((fields & DM_COLLATE) && (source.dmCollate == DMCOLLATE_FALSE || source.dmCollate == DMCOLLATE_TRUE))
    target.dmCollate = source.dmCollate;
  if (fields & DM_TTOPTION) target.dmTTOption = source.dmTTOption;
  if (fields & DM_DEFAULTSOURCE) target.dmDefaultSource = source.dmDefaultSource;
  if (fields & DM_NUP) target.dmNup = source.dmNup;
  // Adds flags and never removes them, so fields merged from an earlier source stay marked.
  target.dmFields |= fields & ~kMirroredFields;

  // A form name names the page size directly; a paper code only when it is one of the known ones.
  if (fields & DM_FORMNAME) {
    // The form name has priority: when its flag is set the paper code is not consulted, even if
    // the description does not know the name.
    const std::string form = Narrow(source.dmFormName, CCHFORMNAME);
    if (model.FindPageSize(form) != nullptr) Select(model, core, kPageSizeFeature, form);
  } else if (fields & DM_PAPERSIZE) {
    for (const PaperName& paper : kPapers)
      if (paper.code == source.dmPaperSize) Select(model, core, kPageSizeFeature, paper.keyword);
  }
  if (fields & DM_DUPLEX)
    for (const DuplexName& mode : kDuplexModes)
      if (mode.code == source.dmDuplex) Select(model, core, kDuplexFeature, mode.keyword);
  // Only positive values are dots per inch; the negative DMRES codes name a quality level and
  // select nothing here.
  if ((fields & DM_PRINTQUALITY) && source.dmPrintQuality > 0) {
    const SHORT y = (fields & DM_YRESOLUTION) && source.dmYResolution > 0 ? source.dmYResolution
                                                                          : source.dmPrintQuality;
    // Resolution keywords have two spellings. A quality of 600 with no vertical value, or with
    // 600, looks for "600dpi"; with 1200 it looks for "600x1200dpi".
    const std::string square = std::to_string(source.dmPrintQuality) + "dpi";
    const std::string oblong = std::to_string(source.dmPrintQuality) + "x" + std::to_string(y) + "dpi";
    Select(model, core, kResolutionFeature, y == source.dmPrintQuality ? square : oblong);
  }
  if (fields & DM_COLOR) {
    // Takes effect only where the description has this exact keyword; otherwise the colour model
    // stays as selected.
    if (source.dmColor == DMCOLOR_MONOCHROME) Select(model, core, kColorModelFeature, "Gray");
    if (source.dmColor == DMCOLOR_COLOR) Select(model, core, kColorModelFeature, "CMYK");
  }
  // Brings the public fields back in line with core, so a wish the description could not meet
  // shows the option still in force.
  SyncPublicFromCore(target, model, core);
}

void SyncPublicFromCore(DEVMODEW& devmode, const PpdModel& model, const CoreDevmode& core) {
  // Cleared first so that a flag is set only if core and the description back it this time.
  devmode.dmFields &= ~kMirroredFields;
  if (const PpdOption* size = Current(model, core, kPageSizeFeature)) {
    devmode.dmFields |= DM_PAPERSIZE | DM_FORMNAME;
    // Stands unless the loop finds a known code for the keyword.
    devmode.dmPaperSize = DMPAPER_USER;
    for (const PaperName& paper : kPapers)
      if (paper.keyword == size->keyword) devmode.dmPaperSize = paper.code;
    if (const PpdPageSize* dimensions = model.FindPageSize(size->keyword)) {
      devmode.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
      devmode.dmPaperWidth = TenthsOfMillimetre(dimensions->width);
      devmode.dmPaperLength = TenthsOfMillimetre(dimensions->length);
    }
    std::memset(devmode.dmFormName, 0, sizeof(devmode.dmFormName));
    // The field was zeroed just before, so copying at most one character less than its capacity
    // leaves it terminated.
    const size_t length = std::min(size->keyword.size(), size_t{CCHFORMNAME - 1});
    std::copy_n(size->keyword.begin(), length, devmode.dmFormName);
  }
  if (const PpdOption* duplex = Current(model, core, kDuplexFeature)) {
    for (const DuplexName& mode : kDuplexModes) {
      // A duplex keyword outside the table leaves DM_DUPLEX cleared.
      if (mode.keyword != duplex->keyword) continue;
      devmode.dmFields |= DM_DUPLEX;
      devmode.dmDuplex = mode.code;
    }
  }
  if (const PpdOption* resolution = Current(model, core, kResolutionFeature)) {
    if (const auto dpi = PpdModel::ParseResolution(resolution->keyword)) {
      devmode.dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
      devmode.dmPrintQuality = static_cast<SHORT>(dpi->first);
      devmode.dmYResolution = static_cast<SHORT>(dpi->second);
    }
  }
  if (const PpdOption* color = Current(model, core, kColorModelFeature)) {
    devmode.dmFields |= DM_COLOR;
    // Any colour model other than "Gray" is reported as colour.
    devmode.dmColor = color->keyword == "Gray" ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
  }
}

}  // namespace qvx::psdriver
