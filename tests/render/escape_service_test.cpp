// The private escapes, QUERYESCSUPPORT, the guarded PostScript escapes and the start-of-document
// hook, called through the entry points the plug-in hands the core driver.
#include <gtest/gtest.h>
#include <winbase.h>

#include <vector>

#include "devmode_defaults.h"
#include "render_job.h"

namespace {

constexpr ULONG QUERY_ESCAPE_SUPPORT = 8;

// Codes 0x10001 and 0x10002 answer with the record's size whether or not they copy, so a caller
// can ask with no buffer first and then call again with enough room.
TEST(PrivateEscape, CopiesOfTheDevmodesNeedRoomForTheWholeRecord) {
  RenderJob job;
  job.devmode.outputOption = OutputOption::VerifyPrint;
  job.publicDm.dmCopies = 3;
  const struct {
    ULONG code;
    ULONG size;
    const void* record;
  } records[] = {{0x10001, 220, &job.publicDm}, {0x10002, 7648, &job.devmode}};
  for (const auto& r : records) {
    SCOPED_TRACE(testing::Message() << std::hex << r.code);
    // The 16 bytes of 0xEE behind the record are a guard. They make a write past the end show, and
    // a partly written record too.
    std::vector<BYTE> out(r.size + 16, 0xEE);
    // An empty buffer and one that is a single byte short (219 or 7647) are treated alike: the
    // size comes back and no byte of the record is copied.
    for (ULONG room : {0u, r.size - 1}) {
      EXPECT_EQ(job.Escape(r.code, 0, nullptr, room, out.data()), r.size);
      EXPECT_EQ(out, std::vector<BYTE>(r.size + 16, 0xEE));
    }
    // A null buffer counts as a size query even when the stated room would be enough.
    EXPECT_EQ(job.Escape(r.code, 0, nullptr, r.size, nullptr), r.size);
    EXPECT_EQ(job.Escape(r.code, 0, nullptr, r.size + 16, out.data()), r.size);
    EXPECT_EQ(std::memcmp(out.data(), r.record, r.size), 0);
    EXPECT_EQ(out[r.size], 0xEE) << "nothing beyond the record is written";
  }
}

TEST(PrivateEscape, EventPageCounter) {
  RenderJob job;
  // Raises the counter to 1 so that the reset by 0x10004 has something to undo. Without it, the 1
  // expected from the next 0x10003 would prove nothing.
  job.Escape(0x10003);
  EXPECT_EQ(job.Escape(0x10004), 0u);
  EXPECT_EQ(job.Escape(0x10003), 1u);
  EXPECT_EQ(job.Escape(0x10003), 2u);
  EXPECT_EQ(job.Escape(0x10003), 3u);
  // 0x10005 reads the counter without advancing it, so the stored value is still 3 afterwards.
  EXPECT_EQ(job.Escape(0x10005), 3u);
  EXPECT_EQ(job.StateValue<DWORD>(state_offset::EVENT_PAGE_COUNT), 3u);
}

TEST(PrivateEscape, SheetCount) {
  // Sheets are pages divided by pages per sheet, rounded up: 9 pages at 4 give 3, 17 at 16 give 2,
  // and 0 pages give 0. "Booklet" in either case, like a missing answer, counts as one page per
  // sheet.
  const struct {
    const char* pagesPerSheet;  // nullptr: the core driver has no answer
    ULONG pages;
    ULONG sheets;
  } cases[] = {
      {"4", 9, 3}, {"4", 8, 2}, {"2", 0, 0}, {"Booklet", 9, 9}, {"booklet", 9, 9},
      {"1", 9, 9}, {"16", 17, 2}, {nullptr, 9, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.pagesPerSheet ? c.pagesPerSheet : "(none)") << " " << c.pages);
    // Each case needs a new job because the page counter keeps its value from one escape to the
    // next.
    RenderJob job;
    if (c.pagesPerSheet != nullptr) job.core.options["%PagePerSheet"] = c.pagesPerSheet;
    for (ULONG i = 0; i < c.pages; ++i) job.Escape(0x10003);
    EXPECT_EQ(job.Escape(0x10009), c.sheets);
  }
}

TEST(PrivateEscape, SheetCountWithoutCoreInterfaceIsThePageCount) {
  RenderJob job;
  // This option would turn 9 pages into 3 sheets if it were consulted, so the 9 expected below
  // shows that the second plug-in object does not reach it.
  job.core.options["%PagePerSheet"] = "4";
  IPrintOemPS2* bare = CreateRenderPlugin();
  ASSERT_NE(bare, nullptr);
  // A record enabled by a plug-in object that never got the core interface.
  DEVOBJ devobj = job.devobj;
  // One DrvEscape entry without a function is enough for EnablePDEV to set up job state, and the
  // page count needs no call into the core driver.
  DRVFN table[1] = {{INDEX_DrvEscape, nullptr}};
  DRVENABLEDATA coreDriver{0, 1, table};
  ASSERT_EQ(bare->EnablePDEV(&devobj, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, &coreDriver, &devobj.pdevOEM), S_OK);
  SURFOBJ surface{};
  // The hook finds its job through the surface: dhpdev leads to the DEVOBJ, and its pdevOEM,
  // filled in by EnablePDEV, to the state. The hook taken from `job` therefore serves the other
  // object here.
  surface.dhpdev = reinterpret_cast<DHPDEV>(&devobj);
  for (int i = 0; i < 9; ++i) job.escapeHook(&surface, 0x10003, 0, nullptr, 0, nullptr);
  EXPECT_EQ(job.escapeHook(&surface, 0x10009, 0, nullptr, 0, nullptr), 9u);
  bare->DisablePDEV(&devobj);
  bare->Release();
}

TEST(PrivateEscape, DuplexModeRequests) {
  // The order of the requests matters. 0x10018 leaves 1 whatever was there before, while 0x10019
  // gives 2 on a fresh job and 3 after a 1. So 0x10018 then 0x10019 ends at 3, and the reverse
  // order ends at 1.
  const struct {
    std::vector<ULONG> escapes;
    WORD request;
  } cases[] = {{{0x10018}, 1}, {{0x10019}, 2}, {{0x10018, 0x10019}, 3}, {{0x10019, 0x10018}, 1}};
  for (const auto& c : cases) {
    RenderJob job;
    for (ULONG code : c.escapes) EXPECT_EQ(job.Escape(code), 1u);
    EXPECT_EQ(job.StateValue<WORD>(state_offset::DUPLEX_MODE_REQUEST), c.request);
  }
}

TEST(PrivateEscape, BlankPhase) {
  // 0x10021 switches the phase on, 0x10023 switches it off and 0x10022 reads it. Switching off
  // still answers 1, which is the sign of success and not the new phase.
  RenderJob job;
  EXPECT_EQ(job.Escape(0x10022), 0u);
  EXPECT_EQ(job.Escape(0x10021), 1u);
  EXPECT_EQ(job.Escape(0x10022), 1u);
  EXPECT_EQ(job.Escape(0x10023), 1u);
  EXPECT_EQ(job.Escape(0x10022), 0u);
}

TEST(PrivateEscape, ManualDuplexAvailable) {
  RenderJob job;
  EXPECT_EQ(job.Escape(0x10020), 0u);
  // The feature is added after the first query on the same job, so the answer must be looked up on
  // each call and not remembered.
  job.core.features.insert("HasManualDuplex");
  EXPECT_EQ(job.Escape(0x10020), 1u);
}

TEST(PrivateEscape, ValuesThatGoOnToTheCoreDriver) {
  const struct {
    ULONG code;
    size_t offset;
  } cases[] = {{0x10008, state_offset::COVER_PAGE_MODE}, {0x10024, state_offset::AUX_VALUE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code);
    RenderJob job;
    // Eight bytes are passed but only the first DWORD is kept. The second value would show if the
    // wrong part were stored.
    DWORD value[2] = {0x1234, 0x5678};
    EXPECT_EQ(job.Escape(c.code, 8, value), 77u) << "the core driver's answer";
    EXPECT_EQ(job.StateValue<DWORD>(c.offset), 0x1234u);
    EXPECT_EQ(job.coreCalls.escapes, std::vector<ULONG>{c.code});

    // Differs from the stored 0x1234, so a store from the three-byte input would be noticed. Short
    // or null input answers 4, the size needed, in place of the core driver's 77.
    DWORD other = 9;
    EXPECT_EQ(job.Escape(c.code, 3, &other), 4u);
    EXPECT_EQ(job.Escape(c.code, 4, nullptr), 4u);
    EXPECT_EQ(job.StateValue<DWORD>(c.offset), 0x1234u);
    EXPECT_EQ(job.coreCalls.escapes.size(), 1u) << "a missing or short input is not passed on";
  }
}

TEST(PrivateEscape, SetPrivateDevmode) {
  RenderJob job;
  PluginDevmode input{};
  SetDevmodeDefaults(&input);
  input.outputOption = static_cast<OutputOption>(9);  // no validation rule beyond terminators
  // Filling the whole array leaves no terminator in the input, so the zero found later at index 24
  // must have been put there by the escape.
  for (WCHAR& c : input.holdUserName) c = u'x';
  for (WCHAR& c : input.profileName) c = u'p';

  // The answer is the full record size on success and on refusal alike, so only the record itself
  // tells whether the input was taken.
  EXPECT_EQ(job.Escape(0x1000A, 7000, &input), 7648u);
  EXPECT_EQ(job.devmode.outputOption, OutputOption::Printer) << "a short input changes nothing";
  EXPECT_EQ(job.Escape(0x1000A, 7648, nullptr), 7648u);
  EXPECT_EQ(job.Escape(0x1000A, 0, &input), 7648u);
  EXPECT_EQ(job.devmode.outputOption, OutputOption::Printer);

  EXPECT_EQ(job.Escape(0x1000A, 7648, &input), 7648u);
  // The value 9 arrives unchanged: this path does no range check, and code that reads outputOption
  // has to cope with unknown values.
  EXPECT_EQ(static_cast<DWORD>(job.devmode.outputOption), 9u);
  EXPECT_EQ(job.devmode.holdUserName[23], u'x');
  EXPECT_EQ(job.devmode.holdUserName[24], 0) << "texts are terminated";
  EXPECT_EQ(job.devmode.profileName[127], u'p') << "as validation does, profileName has no rule";
}

TEST(PrivateEscape, SetPrivateDevmodeKeepsTheRecordSize) {
  RenderJob job;
  PluginDevmode input = job.devmode;
  // The size is the one field with a wrong value. The rest of the record must still be taken over,
  // as rotate180 shows, while dwSize stays at 7648.
  input.dwSize = 60000;
  input.rotate180 = 1;
  EXPECT_EQ(job.Escape(0x1000A, 7648, &input), 7648u);
  EXPECT_EQ(job.devmode.rotate180, 1);
  EXPECT_EQ(job.devmode.dwSize, 7648u);
  // Copying the record out again must still need 7648 bytes and not the 60000 the input claimed.
  std::vector<BYTE> out(7648);
  EXPECT_EQ(job.Escape(0x10002, 0, nullptr, static_cast<ULONG>(out.size()), out.data()), 7648u);
}

TEST(PrivateEscape, SetPublicDevmodeKeepsWhereTheDevmodeEnds) {
  RenderJob job;
  job.publicDm.dmDriverExtra = 7648;
  DEVMODEW input = job.publicDm;
  input.dmCopies = 4;
  // In a DEVMODE, dmSize and dmDriverExtra say where the public part ends and how much private
  // data follows. Taking these two from the input would make later readers look for the private
  // record in the wrong place.
  input.dmSize = 4000;
  input.dmDriverExtra = 0;
  // One byte short of the 220-byte record: the size is answered and dmCopies stays at 1.
  EXPECT_EQ(job.Escape(0x1000C, 219, &input), 220u);
  EXPECT_EQ(job.publicDm.dmCopies, 1);
  EXPECT_EQ(job.Escape(0x1000C, 220, &input), 220u);
  EXPECT_EQ(job.publicDm.dmCopies, 4);
  EXPECT_EQ(job.publicDm.dmSize, 220);
  EXPECT_EQ(job.publicDm.dmDriverExtra, 7648);
}

TEST(PrivateEscape, SetRenderStateTakesOnlyTheJobFields) {
  RenderJob job;
  // With 0x41 in every byte, a field taken from the input reads as 0x4141 or 0x41414141, and a
  // protected one keeps its own value.
  std::vector<BYTE> input(2632, 0x41);
  EXPECT_EQ(job.Escape(0x1000B, 2631, input.data()), 2632u);
  EXPECT_EQ(job.StateValue<DWORD>(state_offset::PAGE_COUNT), 0u);

  EXPECT_EQ(job.Escape(0x1000B, 2632, input.data()), 2632u);
  const std::vector<BYTE> state = job.RenderState();
  // The first 20 bytes belong to the plug-in and must survive. Read as little-endian numbers, 48
  // 0A 00 00 is 0x0A48, or 2632, and 00 00 03 00 is 0x30000. Overwriting them would leave the job
  // with a false size and false references.
  EXPECT_EQ(std::vector<BYTE>(state.begin(), state.begin() + 20),
            std::vector<BYTE>({0x48, 0x0A, 0, 0, 0, 0, 3, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
      << "size 2632, core version 0x30000, two core functions, two empty references";
  EXPECT_EQ(job.StateValue<DWORD>(state_offset::PAGE_COUNT), 0x41414141u);
  // Index 254 comes from the input, but index 255 is forced to zero, as is index 1023 of the user
  // name. Later readers can then rely on a terminator.
  EXPECT_EQ(job.StateValue<WCHAR>(state_offset::DOCUMENT_NAME + 254 * 2), 0x4141);
  EXPECT_EQ(job.StateValue<WCHAR>(state_offset::DOCUMENT_NAME + 255 * 2), 0);
  EXPECT_EQ(job.StateValue<WCHAR>(state_offset::USER_NAME + 1023 * 2), 0);
  // Its core functions still work: an unknown escape reaches the core driver.
  EXPECT_EQ(job.Escape(0x10007), 77u);
}

TEST(PrivateEscape, JobIdentityAndStartTime) {
  RenderJob job;
  // The start-of-document hook is what stores the job id and the start time, so it has to run
  // before either escape is asked.
  ASSERT_EQ(job.StartDoc(u"Doc", 31), TRUE);
  EXPECT_EQ(job.Escape(0x1000D), 31u);
  SYSTEMTIME time{};
  // A SYSTEMTIME is eight WORDs, 16 bytes. With room for 15 the size is answered and the caller's
  // structure stays zero.
  EXPECT_EQ(job.Escape(0x10010, 0, nullptr, 15, &time), 16u);
  EXPECT_EQ(time.wYear, 0);
  EXPECT_EQ(job.Escape(0x10010, 0, nullptr, 16, &time), 16u);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // Only the year is compared, because the finer fields can differ between the two clock readings.
  EXPECT_EQ(time.wYear, now.wYear);
  EXPECT_EQ(job.StateValue<WORD>(state_offset::JOB_START_TIME), now.wYear);
}

TEST(PrivateEscape, RenderStateNeedsRoomForTheWholeRecord) {
  RenderJob job;
  // The buffer really is one byte too small, so even a copy cut to fit would be seen in the 0xEE
  // bytes.
  std::vector<BYTE> out(2631, 0xEE);
  EXPECT_EQ(job.Escape(0x10006, 0, nullptr, 2631, out.data()), 2632u);
  EXPECT_EQ(out, std::vector<BYTE>(2631, 0xEE));
}

TEST(PrivateEscape, UnknownCodesGoOnUnchanged) {
  RenderJob job;
  for (ULONG code : {0x10007u, 0x1000Eu, 0x1000Fu, 0x10011u, 0x10017u, 0x10025u, 0x10000u, 1u}) {
    // The core driver's answer changes with each code, so a constant or a leftover result cannot
    // pass for the forwarded one.
    job.coreCalls.escapeResult = code + 1;
    EXPECT_EQ(job.Escape(code), code + 1);
  }
  EXPECT_EQ(job.coreCalls.escapes,
            (std::vector<ULONG>{0x10007, 0x1000E, 0x1000F, 0x10011, 0x10017, 0x10025, 0x10000, 1}));
}

TEST(QueryEscSupport, Answers) {
  // The support answer follows a list of its own and not the set of codes handled: 0x10017 answers
  // 1 although the code itself goes on to the core driver, while 0x10008, 0x1000D and 0x10010 are
  // left to the core. Blocking turns 4115, 37, 4117 and 4118 into 0 and leaves private codes such
  // as 0x10002 at 1.
  const struct {
    ULONG queried;
    bool block;
    ULONG answer;  // 77: the core driver's
  } cases[] = {
      {0x10001, false, 1}, {0x10006, false, 1}, {0x10017, false, 1}, {0x10019, false, 1}, {0x10020, false, 1},
      {0x10024, false, 1}, {0x10007, false, 77}, {0x10008, false, 77}, {0x1000D, false, 77},
      {0x10010, false, 77}, {0x10025, false, 77}, {4115, true, 0}, {37, true, 0}, {4117, true, 0},
      {4118, true, 0}, {4115, false, 77}, {0x10002, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.queried << " block " << c.block);
    RenderJob job;
    job.devmode.blockPostScriptEscapes = c.block;
    DWORD queried = c.queried;
    EXPECT_EQ(job.Escape(QUERY_ESCAPE_SUPPORT, sizeof queried, &queried), c.answer);
  }
}

TEST(QueryEscSupport, NeedsExactlyOneCode) {
  RenderJob job;
  // The first element is a supported code, so the zeros below come from the input size, 8 or 3
  // instead of 4, and not from the code. Such queries are not passed on either.
  DWORD codes[2] = {0x10001, 0};
  EXPECT_EQ(job.Escape(QUERY_ESCAPE_SUPPORT, 8, codes), 0u);
  EXPECT_EQ(job.Escape(QUERY_ESCAPE_SUPPORT, 3, codes), 0u);
  EXPECT_EQ(job.Escape(QUERY_ESCAPE_SUPPORT, 4, nullptr), 0u);
  EXPECT_TRUE(job.coreCalls.escapes.empty());
}

TEST(PostScriptEscapes, BlockedOnesNeverReachTheCoreDriver) {
  for (ULONG code : {37u, 4115u, 4117u, 4118u}) {
    RenderJob job;
    char data[] = "\0\0%!PS";
    job.devmode.blockPostScriptEscapes = 1;
    EXPECT_EQ(job.Escape(code, sizeof data, data), 0u);
    EXPECT_TRUE(job.coreCalls.escapes.empty());
    // The same job is used again, so the switch must be read on each call. The single code
    // recorded afterwards also shows that the blocked call left no trace.
    job.devmode.blockPostScriptEscapes = 0;
    EXPECT_EQ(job.Escape(code, sizeof data, data), 77u);
    EXPECT_EQ(job.coreCalls.escapes, std::vector<ULONG>{code});
  }
}

TEST(EscapeHook, AnswersNothingWithoutJobState) {
  RenderJob job;
  DWORD queried = 0x10001;
  // One call of each kind: a counter read, a record copy, a support query and a code meant for the
  // core driver. Without state even the record copy answers 0 and not its size.
  const auto everyAnswer = [&](SURFOBJ* surface) {
    return std::vector<ULONG>{job.escapeHook(surface, 0x10005, 0, nullptr, 0, nullptr),
                              job.escapeHook(surface, 0x10002, 0, nullptr, 0, nullptr),
                              job.escapeHook(surface, QUERY_ESCAPE_SUPPORT, 4, &queried, 0, nullptr),
                              job.escapeHook(surface, 0x10007, 0, nullptr, 0, nullptr)};
  };
  const std::vector<ULONG> none(4, 0);
  EXPECT_EQ(everyAnswer(nullptr), none);
  SURFOBJ noDevice{};
  EXPECT_EQ(everyAnswer(&noDevice), none);
  for (int missing = 0; missing < 3; ++missing) {
    // Each round removes one pointer from a fresh copy, so the job's own device object stays whole
    // and each pointer is shown to be needed by itself.
    DEVOBJ devobj = job.devobj;
    if (missing == 0) devobj.pOEMDM = nullptr;
    if (missing == 1) devobj.pPublicDM = nullptr;
    if (missing == 2) devobj.pdevOEM = nullptr;
    SURFOBJ surface{};
    surface.dhpdev = reinterpret_cast<DHPDEV>(&devobj);
    EXPECT_EQ(everyAnswer(&surface), none) << "missing " << missing;
  }
  EXPECT_TRUE(job.coreCalls.escapes.empty());
}

TEST(EscapeHook, WithoutCoreEscapeEntryUnknownCodesAnswerZero) {
  RenderJob job;
  IPrintOemPS2* plugin = CreateRenderPlugin();
  ASSERT_NE(plugin, nullptr);
  DEVOBJ devobj = job.devobj;
  // The entries exist but have no function. That still counts as a core driver: private codes
  // work, unknown ones answer 0, and the start of a document succeeds with nobody to call.
  DRVFN table[2] = {{INDEX_DrvStartDoc, nullptr}, {INDEX_DrvEscape, nullptr}};
  DRVENABLEDATA coreDriver{0, 2, table};
  ASSERT_EQ(plugin->EnablePDEV(&devobj, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, &coreDriver, &devobj.pdevOEM),
            S_OK);
  SURFOBJ surface{};
  surface.dhpdev = reinterpret_cast<DHPDEV>(&devobj);
  EXPECT_EQ(job.escapeHook(&surface, 0x10007, 0, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(job.escapeHook(&surface, 0x10003, 0, nullptr, 0, nullptr), 1u) << "private codes are still answered";
  EXPECT_EQ(job.startDocHook(&surface, const_cast<LPWSTR>(u"x"), 1), TRUE);
  plugin->DisablePDEV(&devobj);

  // No core entry points at all: nothing is answered.
  DRVENABLEDATA empty{0, 0, nullptr};
  // Enabling succeeds even with an empty table, so S_OK alone does not promise that the hooks will
  // answer. Here both report failure, 0 and FALSE.
  ASSERT_EQ(plugin->EnablePDEV(&devobj, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, &empty, &devobj.pdevOEM), S_OK);
  EXPECT_EQ(job.escapeHook(&surface, 0x10003, 0, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(job.startDocHook(&surface, const_cast<LPWSTR>(u"x"), 1), FALSE);
  plugin->DisablePDEV(&devobj);
  plugin->Release();
}

TEST(StartDocHook, RecordsTheNameAndTheFirstJobOnly) {
  RenderJob job;
  EXPECT_EQ(job.StartDoc(u"First", 5), TRUE);
  const std::vector<BYTE> first = job.RenderState();
  // Neither later start changes the id or the start time: the id stays 5 although 6 and 7 follow.
  EXPECT_EQ(job.StartDoc(nullptr, 6), TRUE);
  EXPECT_EQ(job.StartDoc(u"", 7), TRUE);
  EXPECT_EQ(job.Escape(0x1000D), 5u);
  const std::vector<BYTE> later = job.RenderState();
  // Compares the bytes from the start time up to the document name, which the later starts must
  // leave as they were.
  EXPECT_TRUE(std::equal(first.begin() + state_offset::JOB_START_TIME, first.begin() + state_offset::DOCUMENT_NAME,
                         later.begin() + state_offset::JOB_START_TIME));
  EXPECT_EQ(later[state_offset::DOCUMENT_NAME], 0) << "an empty name is a name";
  EXPECT_EQ(job.coreCalls.startDocs, (std::vector<std::u16string>{u"First", u"(none)", u""}));

  // The name does not stick to the first job as the id does: a later start with a name replaces
  // it.
  job.StartDoc(nullptr, 8);
  job.StartDoc(u"Second", 9);
  EXPECT_EQ(job.StateValue<char16_t>(state_offset::DOCUMENT_NAME), u'S');
}

TEST(StartDocHook, NameIsCutAt255Characters) {
  RenderJob job;
  const std::u16string longName(300, u'n');
  job.StartDoc(longName.c_str(), 1);
  const std::vector<BYTE> state = job.RenderState();
  // Reads up to the terminator, so a missing one would show as a longer text. 255 characters and
  // the terminator fill 256 elements.
  const std::u16string stored(reinterpret_cast<const char16_t*>(state.data() + state_offset::DOCUMENT_NAME));
  EXPECT_EQ(stored, std::u16string(255, u'n'));
}

TEST(StartDocHook, PassesTheCoreDriversResultOn) {
  RenderJob job;
  job.coreCalls.startDocResult = FALSE;
  EXPECT_EQ(job.StartDoc(u"Doc", 3), FALSE);
  // Without a surface there is no job to find, and the hook reports failure.
  EXPECT_EQ(job.startDocHook(nullptr, nullptr, 3), FALSE);
}

}  // namespace
