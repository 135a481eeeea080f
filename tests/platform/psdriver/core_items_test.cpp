// The core driver's option items: what each page of its sheets offers, the identifiers and
// keywords the UI plug-in looks for, and the choices written back into a device mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "psdriver/core_items.h"
#include "psdriver/devmode_build.h"

namespace {

using namespace qvx::psdriver;

// Follows option items from a printer description to a device mode and back. A description is
// opened as a PpdModel, a device mode is filled with its defaults, and CoreItems builds the items
// of a document or device sheet from the two. The tests look items up by public identifier or
// keyword, change them through Choose or Sel, and call Apply, without which the device mode is not
// expected to change. Names are narrowed one code unit at a time, which suffices for the ASCII
// texts compared here.
std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// Zero UserData marks an item with no keyword behind it and gives an empty string; otherwise
// UserData is the address of a USERDATA record.
std::string KeywordOf(const OPTITEM& item) {
  if (item.UserData == 0) return {};
  return reinterpret_cast<const USERDATA*>(item.UserData)->pKeyWordName;
}

// A full device mode of the core driver alone, at the description's defaults.
struct Devmode {
  explicit Devmode(const PpdModel& model) : buffer(sizeof(DEVMODEW) + sizeof(CoreDevmode)) {
    // The core selections are filled first because FillPublicDefaults takes them as input; in the
    // other order it would read an unfilled core part.
    FillCoreDefaults(*core(), model);
    FillPublicDefaults(*get(), u"Office", sizeof(CoreDevmode), model, *core());
  }
  DEVMODEW* get() const { return buffer.get(); }
  // The core part begins directly behind DEVMODEW, with no padding, matching the sum the buffer
  // was sized with.
  CoreDevmode* core() const { return reinterpret_cast<CoreDevmode*>(reinterpret_cast<std::byte*>(get()) + sizeof(DEVMODEW)); }
  DevmodeBuffer buffer;
};

// The model is shared rather than owned by one caller, as the tests hand the same one to CoreItems
// and go on using it.
std::shared_ptr<const PpdModel> Open(const char* file) {
  return PpdModel::Open(std::filesystem::path(PRINTERS_DIR) / file);
}

TEST(CoreItems, DocumentPagesHoldTheirItemsInOrder) {
  const struct {
    const char* description;
    std::vector<std::string> layout, paper;
  } cases[] = {
      {"quorvex-demo.ppd",
       {"Orientation:", "Print on Both Sides:", "Page Order:", "Pages per Sheet:"},
       {"Paper Source:", "Paper Size:", "Color:"}},
      // Without an output order in its description a printer has no page-order choice.
      {"quorvex-basic.ppd",
       {"Orientation:", "Print on Both Sides:", "Pages per Sheet:"},
       {"Paper Source:", "Paper Size:", "Color:"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    const auto model = Open(c.description);
    Devmode devmode(*model);
    auto items = CoreItems::ForDocument(model, *devmode.get());
    // DlgPageIdx indexes this array directly, so the page constants must stay within 0 to 2; a
    // further page needs a larger array. Appending keeps the sheet's order within each page.
    std::vector<std::string> pages[3];
    for (WORD i = 0; i < items->count(); ++i) pages[items->items()[i].DlgPageIdx].push_back(Narrow(items->items()[i].pName));
    EXPECT_EQ(c.layout, pages[kLayoutPage]);
    EXPECT_EQ(c.paper, pages[kPaperQualityPage]);
    // Stops the test before the fixed indexes below could run past the end. The page may hold more
    // than three items, since the description's other features can follow these.
    ASSERT_GE(pages[kAdvancedPage].size(), 3u);
    EXPECT_EQ("Copies:", pages[kAdvancedPage][0]);
    EXPECT_EQ("Collate:", pages[kAdvancedPage][1]);
    EXPECT_EQ("Resolution:", pages[kAdvancedPage][2]);
    // No installable option, and no feature twice.
    for (WORD i = 0; i < items->count(); ++i) {
      const std::string keyword = KeywordOf(items->items()[i]);
      if (keyword.empty()) continue;
      EXPECT_FALSE(model->FindFeature(keyword)->installable) << keyword;
      // Comparing addresses catches duplicates: of two items with one keyword, the lookup can
      // return only one, and the other fails here.
      EXPECT_EQ(&items->items()[i], items->FindFeature(keyword)) << keyword;
    }
  }
}

TEST(CoreItems, PublicIdentifiersKeywordsAndTheBookletChoice) {
  const auto model = Open("quorvex-demo.ppd");
  Devmode devmode(*model);
  auto items = CoreItems::ForDocument(model, *devmode.get());
  const struct {
    BYTE id;
    const char* keyword;
    const char* choice;
  } cases[] = {
      {DMPUB_ORIENTATION, "", "Portrait"}, {DMPUB_DUPLEX, "Duplex", "None"},
      {DMPUB_PAGEORDER, "OutputOrder", "Normal"}, {DMPUB_NUP, "%PagePerSheet", "1"},
      {DMPUB_DEFSOURCE, "InputSlot", "Tray1"}, {DMPUB_FORMNAME, "PageSize", "Letter"},
      {DMPUB_COLOR, "ColorModel", "CMYK"}, {DMPUB_COPIES_COLLATE, "", "1"},
  };
  for (const auto& c : cases) {
    const POPTITEM item = items->FindPublic(c.id);
    // A missing item must end the test here, because the next lines dereference it.
    ASSERT_NE(nullptr, item) << int(c.id);
    EXPECT_EQ(c.keyword, KeywordOf(*item)) << int(c.id);
    EXPECT_EQ(c.choice, Narrow(items->ChoiceText(*item))) << int(c.id);
  }
  // The choices are counted by Count, so the last one sits at Count - 1; Booklet has to come after
  // the numeric choices.
  const POPTITEM nup = items->FindPublic(DMPUB_NUP);
  EXPECT_EQ(u"Booklet", std::u16string(nup->pOptType->pOptParam[nup->pOptType->Count - 1].pData));
}

TEST(CoreItems, ChoicesReachTheDeviceMode) {
  const auto model = Open("quorvex-demo.ppd");
  Devmode devmode(*model);
  auto items = CoreItems::ForDocument(model, *devmode.get());
  ASSERT_TRUE(items->Choose(*items->FindPublic(DMPUB_FORMNAME), u"A4"));
  ASSERT_TRUE(items->Choose(*items->FindPublic(DMPUB_NUP), u"2"));
  ASSERT_TRUE(items->Choose(*items->FindPublic(DMPUB_ORIENTATION), u"Landscape"));
  ASSERT_TRUE(items->Choose(*items->FindPublic(DMPUB_DUPLEX), u"DuplexNoTumble"));
  // An option the description lacks is refused, and the A4 chosen earlier must stand: the flag is
  // still set here, and A4 is what Apply writes below.
  EXPECT_FALSE(items->Choose(*items->FindPublic(DMPUB_FORMNAME), u"Napkin"));
  EXPECT_TRUE(items->FindPublic(DMPUB_FORMNAME)->Flags & OPTIF_CHANGED);
  // For copies, Sel holds the number itself and not an index into a list, so 3 comes out as
  // dmCopies 3.
  items->FindPublic(DMPUB_COPIES_COLLATE)->Sel = 3;
  items->Apply(*devmode.get());

  EXPECT_STREQ("A4", SelectedOption(*devmode.core(), "PageSize"));
  // Only PageSize was chosen; PageRegion has to follow it so that the two never name different
  // papers here.
  EXPECT_STREQ("A4", SelectedOption(*devmode.core(), "PageRegion"));
  EXPECT_STREQ("2", SelectedOption(*devmode.core(), "%PagePerSheet"));
  EXPECT_EQ(DMPAPER_A4, devmode.get()->dmPaperSize);
  EXPECT_EQ(DMORIENT_LANDSCAPE, devmode.get()->dmOrientation);
  // The option keyword is translated into the public value: DuplexNoTumble becomes DMDUP_VERTICAL.
  EXPECT_EQ(DMDUP_VERTICAL, devmode.get()->dmDuplex);
  EXPECT_EQ(3, devmode.get()->dmCopies);

  // A sheet opened again shows what was applied.
  auto again = CoreItems::ForDocument(model, *devmode.get());
  EXPECT_EQ(u"A4", again->ChoiceText(*again->FindPublic(DMPUB_FORMNAME)));
  EXPECT_EQ(u"Landscape", again->ChoiceText(*again->FindPublic(DMPUB_ORIENTATION)));
}

TEST(CoreItems, DeviceSheetHoldsTheInstallableOptionsAndThePort) {
  const auto model = Open("quorvex-demo.ppd");
  // The device sheet works on the core part alone, so no public DEVMODEW is built, and Apply below
  // takes the CoreDevmode itself.
  CoreDevmode core{};
  FillCoreDefaults(core, *model);
  auto items = CoreItems::ForDevice(model, core, u"file:/tmp/office.prn");
  std::vector<std::string> names;
  for (WORD i = 0; i < items->count(); ++i) names.push_back(Narrow(items->items()[i].pName));
  EXPECT_EQ((std::vector<std::string>{"Fax Card:", "Print and Hold:", "Manual Color Correction:",
                                      "Keep Previous Held Jobs:", "Manual Duplex:", "Port:"}),
            names);
  // The port is the last item, shown but disabled, with its name as the text of its first
  // parameter.
  const OPTITEM& port = items->items()[items->count() - 1];
  EXPECT_TRUE(port.Flags & OPTIF_DISABLED);
  EXPECT_EQ(u"file:/tmp/office.prn", std::u16string(port.pOptType->pOptParam[0].pData));

  ASSERT_TRUE(items->Choose(*items->FindFeature("FaxCard"), u"False"));
  items->Apply(core);
  EXPECT_STREQ("False", SelectedOption(core, "FaxCard"));
}

}  // namespace
