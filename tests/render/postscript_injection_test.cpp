// The PostScript the plug-in inserts: version comment, page-size policy, page comments, rotation,
// the fax cover page's N-up neutralising and the manual-duplex texts.
#include <gtest/gtest.h>

#include "render_job.h"

namespace {

const std::string VERSION_COMMENT = "%%Quorvex PS System Driver Version:  3.0\n";
// The copy made by dup is consumed by begin when the operator exists and by pop when it does not,
// so the operand stack ends as it began and printers without the operator skip the request.
const std::string MODE_1 = "statusdict dup /setmanualduplexmode known {begin 1 setmanualduplexmode end}{pop}ifelse\n";
const std::string MODE_2 = "statusdict dup /setmanualduplexmode known {begin 2 setmanualduplexmode end}{pop}ifelse\n";
// The replacements pop six and two operands, the same numbers that CAPTURE stores, so the
// document's own N-up calls run without effect and leave nothing on the stack.
const std::string COVER_NEUTRALISE =
    "/definenup {pop pop pop pop pop pop} def\n/startnup {pop pop} def\n"
    "userdict /realshowpage known {finalpage} if\r\n/finalpage {} def\n";
// Unlike the cover page versions, these bodies pop nothing. The operands of the document's N-up
// calls stay on the stack until CAPTURE stores them at the end of page setup.
const std::string EMPTY_PROCEDURES = "/definenup {} def\n/startnup {} def\n/finalpage {} def\n";
// CAPTURE took dn1 from the stack before dn6, so pushing dn6 first restores the original operand
// order; the same holds for sn2 and sn1.
const std::string REPLAY = "dn6 dn5 dn4 dn3 dn2 dn1 definenup\nsn2 sn1 startnup\n";
// From the second sheet on, finalpage runs first to finish the previous one before N-up is set up
// again.
const std::string REPLAY_AFTER_SHEET = "finalpage\n" + REPLAY;
// After pathbbox the upper right corner is on top and translate moves the origin there. The two
// pops remove the lower left corner, which is still on the stack after the rotation.
const std::string ROTATE = "clippath pathbbox translate 180 rotate pop pop\r\n";
// Each line takes the top operand, so the two startnup values come off before the six definenup
// values that were pushed earlier.
const std::string CAPTURE =
    "/sn1 exch def\n/sn2 exch def\n/dn1 exch def\n/dn2 exch def\n/dn3 exch def\n/dn4 exch def\n/dn5 exch def\n"
    "/dn6 exch def\n";
const std::string ERASE = "erasepage\n";
// Puts working N-up procedures back in place of the empty ones, so that the replay on the next
// page has something to call.
const std::string NUP_REDEFINITION =
    "\n/definenup {/LH/nupshowpage ld nupv astore !/pgx_nup 0 store/pgy_nup 0 store} def\n"
    "/startnup {/pgy_nup ~ store /pgx_nup ~ store nupv aload !/ny_nup ~ store/nx_nup ~ store/pageh_nup ~ "
    "store /pagew_nup ~ store/borderlinewidth ~ store @/nupangle ~ store R clippath/nups pathbbox 3 -1 $ "
    "sub papermarg_nup sub ny_nup V pagemarg_nup sub pageh_nup V ~ 3 -1 $ sub papermarg_nup sub nx_nup V "
    "pagemarg_nup sub pagew_nup V 2 copy gt{~}if ! store nups @ +S/paperw_nup pagew_nup pagemarg_nup nups "
    "V add store/paperh_nup pageh_nup pagemarg_nup nups V add store pathbbox $m aload ! pagemarg_nup nups "
    "V @ 8 ^ 11 ^ sub paperh_nup ny_nup mul sub add 2 V ~ 9 ^ 12 ^ sub paperw_nup nx_nup mul sub add 2 V "
    "7 ^ 0 eq{8 -4 $ 4 2 $ 8 4 $}if 8 -2 $ add 0 gt{9}{neg 7} ? ^ add 4 -1 $ sub ~ 5 -2 $ add 0 gt{5}{neg "
    "3}? ^ add 3 -1 $ sub 2 copy/yoffset ~ store/xoffset ~ store + ! ! ! !/paperw_nup paperw_nup "
    "paperh_nup $m idtransform abs/paperh_nup ~ store abs store/pagew_nup pagew_nup pageh_nup $m "
    "idtransform abs/pageh_nup ~ store abs store $m 0 get abs $m 1 get abs lt{ /nx_nup ny_nup/ny_nup "
    "nx_nup store store}if borderlinewidth 0 gt{.48 nups V @ /borderlinewidth ~ store Lw}{/framenup F d}? "
    "$m concat pgx_nup paperw_nup mul pgy_nup paperh_nup mul + $m matrix invertmatrix concat N startpage} "
    "def\n"
    "userdict /realshowpage known {finalpage} if\r\n/finalpage {; realshowpage/LH/realshowpage ld} def\n";

// The opening mark and the stopped context belong together: if setpagedevice fails, the error is
// caught and cleartomark drops whatever is left on the stack. For policy 7 the inserted part reads
// "/PageSize 7 >> >>".
std::string PagePolicy(int policy) {
  return "[{\r\n<< currentpagedevice /InputAttributes get 0 get /PageSize get /PageSize exch /Policies << "
         "/PageSize " +
         std::to_string(policy) + " >> >> setpagedevice\r\n} stopped cleartomark\r\n";
}

// The comment takes a label and an ordinal, and both get the same number: page 3 gives "%%Page: 3
// 3".
std::string PageComment(int page) { return "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n"; }

TEST(PostScriptInjection, VersionComment) {
  RenderJob job;
  EXPECT_EQ(job.Inject(PSINJECT_COMMENTS), VERSION_COMMENT);
}

TEST(PostScriptInjection, PageSizePolicyIsLeftOutOnlyForEps) {
  const struct {
    OutputOption option;
    WORD policy;
    std::string expected;
  } cases[] = {
      {OutputOption::Printer, 2, PagePolicy(2)},        {OutputOption::File, 2, PagePolicy(2)},
      {OutputOption::Printer, 7, PagePolicy(7)},        {OutputOption::Fax, 0, PagePolicy(0)},
      {OutputOption::ConfidentialPrint, 5, PagePolicy(5)}, {OutputOption::Eps, 2, ""},
  };
  // Each case needs a new job, and changing the devmode after construction still works because the
  // plug-in reaches it through devobj at the time of the injection. Policy 0 is written like any
  // other value; only the EPS option drops the text.
  for (const auto& c : cases) {
    RenderJob job;
    job.devmode.outputOption = c.option;
    job.devmode.pageSizePolicy = c.policy;
    EXPECT_EQ(job.Inject(PSINJECT_BEGINSETUP), c.expected) << "option " << static_cast<int>(c.option);
  }
}

TEST(PostScriptInjection, PageCommentsCarryThePageNumberTwice) {
  RenderJob job;
  // The whole page has to be injected, not just its number: the count moves at BEGINPAGESETUP, so
  // the page number point writes the count plus one.
  for (int page = 1; page <= 3; ++page) EXPECT_EQ(job.InjectPage().pageNumber, PageComment(page));
}

TEST(PostScriptInjection, RotationAtEndOfPageSetup) {
  RenderJob job;
  job.devmode.rotate180 = 1;
  const RenderJob::PageText page = job.InjectPage();
  EXPECT_EQ(page.endSetup, ROTATE);
  // Joining the three texts lets one comparison show that they are all empty.
  EXPECT_EQ(page.beginSetup + page.showPage + page.trailer, "");
}

TEST(PostScriptInjection, UnansweredPointsWriteNothing) {
  RenderJob job;
  // Command is called directly because Inject expects a result of 0, whereas these points answer
  // ERROR_NOT_SUPPORTED.
  for (DWORD index : {3u, 12u, 13u, 14u, 15u, 17u, 18u, 20u, 104u, 106u, 107u, 200u}) {
    DWORD result = 0;
    EXPECT_EQ(job.plugin->Command(&job.devobj, index, nullptr, 0, &result), S_OK);
    EXPECT_EQ(result, static_cast<DWORD>(ERROR_NOT_SUPPORTED)) << "index " << index;
  }
  EXPECT_EQ(job.core.spooled, "");
}

// A printer with manual duplex, a duplex job and N pages per sheet.
void SetUpManualDuplex(RenderJob& job, const std::string& pagesPerSheet) {
  // The feature, a page count above one and a duplex job are all needed for the N-up handling.
  // Tests switch it off by changing one of them afterwards.
  job.core.features.insert("HasManualDuplex");
  job.core.options["%PagePerSheet"] = pagesPerSheet;
  job.publicDm.dmDuplex = DMDUP_VERTICAL;
}

TEST(ManualDuplexNup, TwoUp) {
  RenderJob job;
  SetUpManualDuplex(job, "2");
  // Odd pages open a sheet side: the procedures are emptied, the operands captured and the N-up
  // code restored. Even pages replay the captured calls. Page 2 has nothing before it to finish,
  // so finalpage appears only from page 4 on.
  const struct {
    std::string beginSetup, endSetup;
    bool redefine;
  } pages[] = {
      {EMPTY_PROCEDURES, CAPTURE, true}, {REPLAY, "", false},
      {EMPTY_PROCEDURES, CAPTURE, true}, {REPLAY_AFTER_SHEET, "", false},
      {EMPTY_PROCEDURES, CAPTURE, true}, {REPLAY_AFTER_SHEET, "", false},
  };
  int number = 1;
  for (const auto& expected : pages) {
    SCOPED_TRACE(testing::Message() << "page " << number);
    const RenderJob::PageText page = job.InjectPage();
    EXPECT_EQ(page.pageNumber, PageComment(number));
    EXPECT_EQ(page.beginSetup, expected.beginSetup);
    EXPECT_EQ(page.endSetup, expected.endSetup);
    EXPECT_EQ(page.showPage, expected.redefine ? NUP_REDEFINITION : "");
    // This guards the expected text itself, so a slip while editing the long literal is noticed
    // apart from any change in the plug-in.
    EXPECT_EQ(NUP_REDEFINITION.size(), 1368u);
    EXPECT_EQ(page.trailer, "");
    ++number;
  }
}

TEST(ManualDuplexNup, FourUp) {
  RenderJob job;
  SetUpManualDuplex(job, "4");
  // The first page of each group of four captures and the second replays, while the third and
  // fourth need no text. Pages 1 and 5 therefore open a group, and page 6 is the first replay with
  // a sheet to finish.
  const std::string expected[] = {EMPTY_PROCEDURES, REPLAY, "", "", EMPTY_PROCEDURES, REPLAY_AFTER_SHEET, "", ""};
  int number = 1;
  for (const std::string& beginSetup : expected) {
    const RenderJob::PageText page = job.InjectPage();
    EXPECT_EQ(page.beginSetup, beginSetup) << "page " << number;
    // 1 % 4 and 5 % 4 are both 1, so capture and redefinition are due on pages 1 and 5 only.
    EXPECT_EQ(page.endSetup, number % 4 == 1 ? CAPTURE : "") << "page " << number;
    EXPECT_EQ(page.showPage, number % 4 == 1 ? NUP_REDEFINITION : "") << "page " << number;
    ++number;
  }
}

TEST(ManualDuplexNup, InactiveForSimplexJobsPrintersWithoutTheFeatureOrOneUp) {
  // Each row breaks one condition. Values that are not a number, such as "Booklet" or "Odd", do
  // not count as several pages per sheet.
  const struct {
    const char* why;
    SHORT duplex;
    bool feature;
    const char* pagesPerSheet;
  } cases[] = {
      {"simplex job", DMDUP_SIMPLEX, true, "2"},
      {"no manual duplex", DMDUP_VERTICAL, false, "2"},
      {"one page per sheet", DMDUP_HORIZONTAL, true, "1"},
      {"booklet", DMDUP_HORIZONTAL, true, "Booklet"},
      {"not a number", DMDUP_VERTICAL, true, "Odd"},
  };
  for (const auto& c : cases) {
    RenderJob job;
    SetUpManualDuplex(job, c.pagesPerSheet);
    // Set after the helper, which would otherwise leave the job at DMDUP_VERTICAL.
    job.publicDm.dmDuplex = c.duplex;
    if (!c.feature) job.core.features.clear();
    // Three pages cover an opening page, its replay and the next opening page of a two-up job.
    for (int i = 0; i < 3; ++i) {
      const RenderJob::PageText page = job.InjectPage();
      EXPECT_EQ(page.beginSetup + page.endSetup + page.showPage + page.trailer, "") << c.why;
    }
  }
}

TEST(ManualDuplexMode, PendingModeGoesOutAtThePageNumberWithOnePagePerSheet) {
  // Booklet printing follows the one-page rule, and its spelling may start with a capital or a
  // small letter.
  for (const char* pagesPerSheet : {"1", "Booklet", "booklet"}) {
    SCOPED_TRACE(pagesPerSheet);
    RenderJob job;
    SetUpManualDuplex(job, pagesPerSheet);
    EXPECT_EQ(job.Escape(0x10018), 1u);
    RenderJob::PageText page = job.InjectPage();
    EXPECT_EQ(page.pageNumber, PageComment(1) + MODE_1);
    EXPECT_EQ(page.trailer, "");
    // Writing the mode clears the request, which is why page 3 below carries no mode text.
    EXPECT_EQ(job.StateValue<WORD>(state_offset::DUPLEX_MODE_REQUEST), 0);

    EXPECT_EQ(job.Escape(0x10019), 1u);
    page = job.InjectPage();
    EXPECT_EQ(page.pageNumber, PageComment(2) + MODE_2);
    EXPECT_EQ(job.InjectPage().pageNumber, PageComment(3)) << "sent once";
  }
}

TEST(ManualDuplexMode, PendingModeGoesOutAtThePageTrailerWithSeveralPagesPerSheet) {
  RenderJob job;
  SetUpManualDuplex(job, "2");
  job.Escape(0x10019);
  RenderJob::PageText page = job.InjectPage();
  // With several pages per sheet the page number point leaves the request alone, and it goes out
  // at the trailer of the same page.
  EXPECT_EQ(page.pageNumber, PageComment(1));
  EXPECT_EQ(page.trailer, MODE_2);
  EXPECT_EQ(job.InjectPage().trailer, "");
}

TEST(ManualDuplexMode, BothRequestsPendingWriteNothing) {
  RenderJob job;
  SetUpManualDuplex(job, "1");
  job.Escape(0x10018);
  // The first escape sets 1 and the second adds 2, which makes 3. That matches neither single
  // mode, so nothing is written and the request stays in the record.
  job.Escape(0x10019);
  EXPECT_EQ(job.InjectPage().pageNumber, PageComment(1));
  EXPECT_EQ(job.StateValue<WORD>(state_offset::DUPLEX_MODE_REQUEST), 3);
}

TEST(ManualDuplexMode, SimplexJobsNeverSendTheModeAtTheTrailer) {
  RenderJob job;
  SetUpManualDuplex(job, "2");
  job.publicDm.dmDuplex = DMDUP_SIMPLEX;
  job.Escape(0x10018);
  const RenderJob::PageText page = job.InjectPage();
  EXPECT_EQ(page.pageNumber + page.trailer, PageComment(1));
  // The request is kept, not dropped, because nothing was sent.
  EXPECT_EQ(job.StateValue<WORD>(state_offset::DUPLEX_MODE_REQUEST), 1);
}

TEST(ManualDuplexErase, BlankPhaseErasesTheSheetAfterASecondPage) {
  RenderJob job;
  SetUpManualDuplex(job, "2");
  // Starts the blank phase; without it the second page of a sheet would not arm the erase.
  job.Escape(0x10021);
  RenderJob::PageText page = job.InjectPage();  // page 1 opens a sheet
  EXPECT_EQ(page.trailer, "");
  page = job.InjectPage();  // page 2 closes it and arms the erase
  EXPECT_EQ(job.StateValue<DWORD>(state_offset::ERASE_ARMED), 1u);
  EXPECT_EQ(page.trailer, "");
  page = job.InjectPage();  // page 3 opens the next sheet: the erase is due
  EXPECT_EQ(page.endSetup, CAPTURE);
  EXPECT_EQ(page.trailer, ERASE);
  // The trailer that sends the erase also clears both flags, so the text goes out once.
  EXPECT_EQ(job.StateValue<DWORD>(state_offset::ERASE_ARMED), 0u);
  EXPECT_EQ(job.StateValue<DWORD>(state_offset::ERASE_PENDING), 0u);

  // Ends the blank phase. Page 4 would be the page that arms the erase and page 5 the one that
  // sends it, so two more pages are needed to show that neither happens.
  job.Escape(0x10023);
  job.InjectPage();
  EXPECT_EQ(job.InjectPage().trailer, "") << "nothing is armed outside the blank phase";
  EXPECT_EQ(job.StateValue<DWORD>(state_offset::ERASE_ARMED), 0u);
}

TEST(FaxCoverPage, NeutralisesNupWhileTheCoverPagePrints) {
  RenderJob job;
  // Manual duplex is set up on purpose: page 1 would otherwise get the empty procedures, so the
  // check below shows that the cover page text takes their place.
  SetUpManualDuplex(job, "2");
  job.devmode.outputOption = OutputOption::Fax;
  job.devmode.faxCover.sendCoverPage = 1;
  DWORD on = 1;
  job.coreCalls.escapeResult = 1;
  EXPECT_EQ(job.Escape(0x10008, sizeof on, &on), 1u);
  const RenderJob::PageText page = job.InjectPage();
  EXPECT_EQ(page.beginSetup, COVER_NEUTRALISE);
  EXPECT_EQ(page.endSetup, CAPTURE) << "end of page setup still follows the manual-duplex rules";
  // The cover page counts as a page like the others.
  EXPECT_EQ(job.StateValue<DWORD>(state_offset::PAGE_COUNT), 1u);
}

TEST(FaxCoverPage, NoNeutralisingWithoutAllThreeConditions) {
  // Each row leaves out one condition: the cover page mode, the send option or the fax output. The
  // jobs are simplex, so the manual-duplex text cannot appear either.
  const struct {
    OutputOption option;
    BOOL sendCoverPage;
    DWORD coverPageMode;
  } cases[] = {
      {OutputOption::Fax, 1, 0}, {OutputOption::Fax, 0, 1}, {OutputOption::Printer, 1, 1}};
  for (const auto& c : cases) {
    RenderJob job;
    job.devmode.outputOption = c.option;
    job.devmode.faxCover.sendCoverPage = c.sendCoverPage;
    DWORD mode = c.coverPageMode;
    job.Escape(0x10008, sizeof mode, &mode);
    EXPECT_EQ(job.InjectPage().beginSetup, "");
  }
}

TEST(PostScriptInjection, ShowPageClearsTheAuxiliaryValue) {
  RenderJob job;
  DWORD value = 7;
  job.Escape(0x10024, sizeof value, &value);
  EXPECT_EQ(job.StateValue<DWORD>(state_offset::AUX_VALUE), 7u);
  // The show page point alone resets the value; no other part of the page is injected here.
  job.Inject(PSINJECT_SHOWPAGE);
  EXPECT_EQ(job.StateValue<DWORD>(state_offset::AUX_VALUE), 0u);
}

}  // namespace
