// Panelkit's entry points for programs, found by name in the built module as qvx finds them.
#include <gtest/gtest.h>
#include <qvx_platform.h>
#include <winbase.h>

#include <cstring>
#include <functional>
#include <string>

#include "devmode_defaults.h"
#include "installed_printer.h"
#include "panelkit_exports.h"
#include "panelkit_ids.h"
#include "registry/current_user.h"
#include "watermark_drawing.h"
#include "watermark_store.h"

namespace {

// Builds a record from the defaults with its own name and text. Tests compare such records byte
// for byte, so every byte has to be determined.
WatermarkSpec Watermark(const std::u16string& name, const std::u16string& text) {
  WatermarkSpec watermark;
  SetWatermarkDefaults(&watermark);
  // string::copy writes no terminator, so without clearing the fields first the end of a longer
  // default name or text would remain after the new one.
  std::memset(watermark.name, 0, sizeof(watermark.name));
  std::memset(watermark.text, 0, sizeof(watermark.text));
  // At most 127 units are copied, which leaves a zero after the longest text.
  name.copy(watermark.name, 127);
  text.copy(watermark.text, 127);
  return watermark;
}

// Sets a fixed field of a record, with its size taken from the array type. Up to N units are
// copied, so a text that fills the field has no terminator, and a longer one is cut.
template <size_t N>
void Put(WCHAR (&field)[N], std::u16string_view text) {
  std::memset(field, 0, sizeof(field));
  text.copy(field, N);
}

class ProgramExports : public testing::Test {
 protected:
  // Loads the built module and looks up its three entry points by their plain names. A renamed or
  // unexported function gives a null pointer here and stops the test before it is called.
  void SetUp() override {
    const std::u16string path = psdriver_test::Wide(PANELKIT_PATH);
    module_ = LoadLibraryW(path.c_str());
    ASSERT_NE(module_, nullptr);
    read_ = reinterpret_cast<decltype(read_)>(GetProcAddress(module_, "QvxReadWatermark"));
    draw_ = reinterpret_cast<decltype(draw_)>(GetProcAddress(module_, "QvxDrawWatermarkPreview"));
    check_ = reinterpret_cast<decltype(check_)>(GetProcAddress(module_, "QvxCheckOutputSettings"));
    ASSERT_NE(read_, nullptr);
    ASSERT_NE(draw_, nullptr);
    ASSERT_NE(check_, nullptr);
    printer_ = psdriver_test::InstallPrinter("quorvex-basic.ppd", psdriver_test::TestSuffix());
  }
  // The three function pointers point into the module and must not be called after this.
  void TearDown() override { FreeLibrary(module_); }

  HMODULE module_ = nullptr;
  // decltype takes the type from the header's declaration without calling or linking the function,
  // so the pointers follow any change of signature.
  decltype(&QvxReadWatermark) read_ = nullptr;
  decltype(&QvxDrawWatermarkPreview) draw_ = nullptr;
  decltype(&QvxCheckOutputSettings) check_ = nullptr;
  psdriver_test::InstalledPrinter printer_;
  // As a member it is constructed before SetUp runs, so the printer's installation and the saved
  // watermarks all happen while it is in force.
  qvx::registry::ScopedCurrentUser user_{"exports-" + psdriver_test::TestSuffix()};
};

TEST_F(ProgramExports, ReadTheUsersWatermarksByNameAndLeaveTheRecordAloneForOthers) {
  WatermarkSpec stored = Watermark(u"Stamp", u"PAID");
  stored.fontSize = 33;
  // Saved by a direct call and read back through the module, so the two must agree on where and
  // how a watermark is stored.
  ASSERT_TRUE(panelkit::SaveWatermark(printer_.handle, &stored));

  WatermarkSpec read;
  // Filled with a pattern first, so any byte that the call leaves unwritten shows up in the
  // comparison of the whole record.
  std::memset(&read, 0xAB, sizeof(read));
  ASSERT_TRUE(read_(printer_.handle, u"STAMP", &read)) << "names are compared without regard to case";
  EXPECT_EQ(0, std::memcmp(&read, &stored, sizeof(read)));

  WatermarkSpec untouched;
  // A second pattern, with a copy kept, shows that an unknown name, a null name and a null printer
  // each leave the caller's record untouched.
  std::memset(&untouched, 0x5A, sizeof(untouched));
  const WatermarkSpec before = untouched;
  EXPECT_FALSE(read_(printer_.handle, u"Missing", &untouched));
  EXPECT_FALSE(read_(printer_.handle, nullptr, &untouched));
  EXPECT_FALSE(read_(nullptr, u"Stamp", &untouched));
  EXPECT_EQ(0, std::memcmp(&untouched, &before, sizeof(untouched)));
  EXPECT_FALSE(read_(printer_.handle, u"Stamp", nullptr));
}

TEST_F(ProgramExports, PaintTheEditorsPreviewPixelForPixel) {
  // The module's entry point and the editor's routine, each on a preview box of its own.
  const auto paint = [&](const std::function<int(HDC, HWND, const WatermarkSpec*)>& draw,
                         const WatermarkSpec* watermark, int* painted) {
    // Each call paints on a fresh context, so nothing from an earlier picture can take part in the
    // comparison.
    const HDC hdc = QvxCreateRasterDc(150, 190, 96);
    // The window is 152 by 192 pixels (192 - 40 and 222 - 30). Less the one-pixel border on each
    // side, that leaves 150 by 190, the size of the raster.
    const HWND window = QvxCreateRectWindow(RECT{40, 30, 192, 222}, 1);
    *painted = draw(hdc, window, watermark);
    // The picture has to be taken before the context is deleted.
    std::vector<unsigned char> png = QvxRasterPngBytes(hdc);
    QvxDestroyRectWindow(window);
    DeleteDC(hdc);
    return png;
  };
  const HANDLE printer = printer_.handle;
  // These two wrappers bind the printer and give both routines the same signature, so that paint
  // can run either of them.
  const auto exported = [&](HDC hdc, HWND window, const WatermarkSpec* w) { return draw_(hdc, window, w, printer); };
  const auto routine = [&](HDC hdc, HWND window, const WatermarkSpec* w) {
    return panelkit::DrawWatermarkPreview(hdc, window, w, printer);
  };
  WatermarkSpec watermark = Watermark(u"Big", u"PREVIEW");
  watermark.color = RGB(0, 0, 160);
  watermark.position = 7;
  int fromModule = 0, fromRoutine = 0, blank = 0;
  const std::vector<unsigned char> modulePng = paint(exported, &watermark, &fromModule);
  EXPECT_EQ(1, fromModule);
  EXPECT_EQ(modulePng, paint(routine, &watermark, &fromRoutine));
  EXPECT_EQ(1, fromRoutine);
  const WatermarkSpec empty = Watermark(u"Blank", u"");
  // Guards the equality above, which two blank pictures would also satisfy. An empty text still
  // counts as painted and returns 1.
  EXPECT_NE(modulePng, paint(exported, &empty, &blank)) << "the text is painted";
  EXPECT_EQ(1, blank);

  // Starts at a value that the call is not expected to return, so the 0 must come from the call.
  int missing = -1;
  paint(exported, nullptr, &missing);
  EXPECT_EQ(0, missing);
}

TEST_F(ProgramExports, CheckOutputSettingsAsTheOutputOptionsPageChecksItsEntries) {
  // set changes a record that holds the defaults, and message is the string id expected for it,
  // where 0 means that nothing is wrong.
  struct Case {
    const char* what;
    std::function<void(PluginDevmode&)> set;
    UINT message;
  };
  using enum OutputOption;
  // The returned lambda copies the views, not the text. That works because every caller passes a
  // string literal, which lives for the whole program.
  const auto held = [](OutputOption option, std::u16string_view user, std::u16string_view pin) {
    return [=](PluginDevmode& r) {
      r.outputOption = option;
      Put(r.holdUserName, user);
      Put(r.holdPin, pin);
    };
  };
  const auto fax = [](std::u16string_view name, std::u16string_view number, bool cover, DWORD parts) {
    return [=](PluginDevmode& r) {
      r.outputOption = Fax;
      Put(r.faxCover.recipientName, name);
      Put(r.faxCover.recipientFax, number);
      // The station id is the same in every fax case, so a refusal comes from the entry that the
      // case changes.
      Put(r.faxCover.stationId, u"HQ");
      r.faxCover.sendCoverPage = cover ? 1 : 0;
      r.faxCover.coverParts = parts;
    };
  };
  // Each refused entry breaks one rule. "1237" has the right length but its 7 lies outside 1 to 6,
  // and a user name of three spaces counts as none. Zero cover parts are an error just when a
  // cover page is sent, which is why the two fax cases without one can pass 0.
  const Case cases[] = {
      {"printer, nothing applies", held(Printer, u"", u""), 0},
      {"confidential", held(ConfidentialPrint, u"alice", u"1234"), 0},
      {"PIN of three digits", held(ConfidentialPrint, u"alice", u"123"), IDS_ERROR_PIN_LENGTH},
      {"PIN digit out of 1-6", held(ConfidentialPrint, u"alice", u"1237"), IDS_ERROR_PIN_CHARACTERS},
      {"blank user", held(ReservePrint, u"   ", u""), IDS_ERROR_USER_NAME},
      {"quoted user", held(VerifyPrint, u"a\"b", u""), IDS_ERROR_USER_NAME_QUOTE},
      {"fax", fax(u"B. Example", u"5551234", true, 1), 0},
      {"fax without recipient", fax(u"", u"5551234", false, 0), IDS_ERROR_RECIPIENT_NAME},
      {"fax without number", fax(u"B. Example", u" ", false, 0), IDS_ERROR_RECIPIENT_FAX},
      {"cover page of no parts", fax(u"B. Example", u"5551234", true, 0), IDS_ERROR_COVER_PARTS},
      // A user name that fills its field without an end would run on into the PIN's quote.
      {"user name read no further than its field",
       [](PluginDevmode& r) {
         r.outputOption = ReservePrint;
         // Fills every unit of the field and so leaves no terminator. Hold options without a PIN
         // rule ignore the next field, so the expected answer is 0 unless the check reads past the
         // name.
         std::fill(std::begin(r.holdUserName), std::end(r.holdUserName), u'a');
         Put(r.holdPin, u"\"12");
       },
       0},
  };
  for (const Case& c : cases) {
    PluginDevmode record;
    SetDevmodeDefaults(&record);
    c.set(record);
    // A value that is no expected answer, so a 0 afterwards must have been written by the call.
    UINT message = 12345;
    // The return value says that the check was made, not that the settings are good: it is TRUE
    // for the refused records too, and the message carries the verdict.
    EXPECT_TRUE(check_(&record, &message)) << c.what;
    EXPECT_EQ(c.message, message) << c.what;
  }
  UINT message = 0;
  // Clears the thread's last error so that the code read below comes from this call.
  SetLastError(0);
  EXPECT_FALSE(check_(nullptr, &message));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  PluginDevmode record;
  SetDevmodeDefaults(&record);
  EXPECT_FALSE(check_(&record, nullptr));
}

}  // namespace
