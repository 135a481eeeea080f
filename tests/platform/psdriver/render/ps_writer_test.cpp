/*
 * Checks the PostScript that PsWriter produces, held in memory as one string, and the block-wise
 * output beneath it. In Job the writer asks a callback at each injection point, the callback
 * writes a numbered marker into the same writer, and PsOutput appends the bytes to stream. The
 * tests then look for markers next to the document's structuring comments. They read stream after
 * EndDocument, since bytes may wait in an unfilled block until then.
 */
#include "psdriver/ps_writer.h"

#include <gtest/gtest.h>
#include <printoem.h>

#include <set>

namespace {

using qvx::psdriver::PsJobSetup;
using qvx::psdriver::PsOutput;
using qvx::psdriver::PsWriter;

// The search goes on one character after each hit, so overlapping hits count as well.
size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A writer whose plug-in double marks every injection point "[n]" and handles the given ones.
struct Job {
  std::string stream;
  std::set<DWORD> handled;
  // The lambda keeps this Job's address, so a Job must stay where it was built. Member order
  // matters too: stream comes before output and output before writer, so each outlives what uses
  // it.
  PsOutput output{[this](const BYTE* bytes, DWORD size) {
    stream.append(reinterpret_cast<const char*>(bytes), size);
    return true;
  }};
  std::unique_ptr<PsWriter> writer;

  explicit Job(PsJobSetup setup = {}, std::set<DWORD> handledPoints = {}) : handled(std::move(handledPoints)) {
    // The callback reaches the writer through the member, which is still null while PsWriter is
    // being constructed; it can run only once the assignment is done. Its result tells the writer
    // whether the point was handled.
    writer = std::make_unique<PsWriter>(std::move(setup), [this](DWORD index) {
      writer->Write("[" + std::to_string(index) + "]\n");
      return handled.count(index) != 0;
    }, output);
  }

  void Pages(int count) {
    for (int page = 0; page < count; ++page) {
      writer->BeginPage();
      writer->Write("content\n");
      writer->EndPage();
    }
    writer->EndDocument();
  }
};

TEST(PsWriter, EveryInjectionPointSitsAtItsPlace) {
  Job job;
  job.Pages(2);
  const std::string& s = job.stream;
  EXPECT_EQ(s.rfind("[1]\n[2]\n%!PS-Adobe-3.0\n", 0), 0u) << s;
  struct Case {
    const char* text;
    size_t times;
  };
  // Each text joins a marker to its neighbours, so a hit proves the order and not just the
  // presence. Document points are expected once, page points twice, as the job has two pages.
  const Case cases[] = {
      {"[11]\n%%EndComments\n", 1},   {"%%BeginProlog\n[14]\n", 1},   {"[15]\n%%EndProlog\n", 1},
      {"%%BeginSetup\n[16]\n", 1},    {"[17]\n%%EndSetup\n", 1},      {"%%BeginPageSetup\n[101]\n", 2},
      {"[102]\n%%EndPageSetup\n", 2}, {"[105]\nLH\n%%PageTrailer\n[103]\n", 2}, {"%%Trailer\n[18]\n", 1},
      {"%%EOF\n[19]\n[20]\n", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Count(s, c.text), c.times) << c.text << "\n" << s;
  // Sixteen is the length of this text, 6 + 5 + 5, so nothing may follow the last marker.
  EXPECT_EQ(s.substr(s.size() - 16), "%%EOF\n[19]\n[20]\n");
  EXPECT_LT(s.find("%%Page: 1 1\n[106]"), s.find("%%Page: 2 2\n[106]"));
  EXPECT_NE(s.find("[4]\n%%Pages: 2\n"), std::string::npos);
}

TEST(PsWriter, AHandledReplacingPointLeavesOutTheDriversComment) {
  Job handled({}, {PSINJECT_PAGENUMBER, PSINJECT_PAGES});
  handled.Pages(2);
  EXPECT_EQ(Count(handled.stream, "%%Page: "), 0u);
  EXPECT_EQ(Count(handled.stream, "%%Pages: 2"), 0u);
  // The point is still asked when it is handled; the next marker then follows at once because the
  // page comment between them is gone.
  EXPECT_EQ(Count(handled.stream, "[100]\n[106]\n"), 2u);

  Job own;
  own.Pages(3);
  EXPECT_EQ(Count(own.stream, "[100]\n%%Page: 3 3\n"), 1u);
}

TEST(PsWriter, ApplicationInjectionsFollowThePluginAtTheirPointAndPage) {
  Job job;
  // Page 0 at a page point stands for every page, as the three hits for "(every)" show. None of
  // these texts has a line end, and the writer adds one.
  job.writer->AddInjection(PSINJECT_ENDSETUP, 0, "/docsetup true def");
  job.writer->AddInjection(PSINJECT_BEGINPAGESETUP, 2, "(second) pop");
  job.writer->AddInjection(PSINJECT_ENDPAGESETUP, 0, "(every)");
  job.Pages(3);
  EXPECT_EQ(Count(job.stream, "[17]\n/docsetup true def\n%%EndSetup\n"), 1u);
  EXPECT_EQ(Count(job.stream, "(second) pop\n"), 1u);
  EXPECT_LT(job.stream.find("%%Page: 2 2"), job.stream.find("(second) pop"));
  EXPECT_GT(job.stream.find("%%Page: 3 3"), job.stream.find("(second) pop"));
  EXPECT_EQ(Count(job.stream, "[102]\n(every)\n%%EndPageSetup\n"), 3u);
}

TEST(PsWriter, AnInjectionForAPointAlreadyWrittenIsRefused) {
  Job job;
  job.writer->BeginPage();
  job.writer->EndPage();
  // Page 2 stays open while injections are added: its setup is already in the stream, its trailer
  // is not.
  job.writer->BeginPage();
  struct Case {
    DWORD point, page;
    bool taken;
  };
  // What counts is whether the place can still come. Page setup is refused for pages 1 and 2 but
  // taken for page 3, and page 0 is taken because later pages can still use it.
  const Case cases[] = {
      {PSINJECT_BEGINSETUP, 0, false},     {PSINJECT_TRAILER, 0, true},        {PSINJECT_BEGINPAGESETUP, 1, false},
      {PSINJECT_BEGINPAGESETUP, 2, false}, {PSINJECT_PAGETRAILER, 2, true},   {PSINJECT_BEGINPAGESETUP, 3, true},
      {PSINJECT_BEGINPAGESETUP, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(job.writer->AddInjection(c.point, c.page, "%taken " + std::to_string(c.point)), c.taken)
        << c.point << " for page " << c.page;
  job.writer->EndPage();
  job.writer->BeginPage();
  job.writer->EndPage();
  job.writer->EndDocument();
  EXPECT_EQ(Count(job.stream, "%taken 18\n"), 1u);
  EXPECT_EQ(Count(job.stream, "%taken 103\n"), 1u);
  EXPECT_EQ(Count(job.stream, "%taken 101\n"), 2u) << "page 3's own and every page's from page 3";
  EXPECT_FALSE(job.writer->AddInjection(PSINJECT_TRAILER, 0, "%late"));
}

TEST(PsWriter, SetupCarriesEachFeatureInAStoppedContextAndTheCopies) {
  PsJobSetup setup;
  // One feature's code ends with a line break and the other's does not; both must have exactly one
  // before %%EndFeature. The stopped context catches an error in one feature, and cleartomark
  // clears what it left on the stack, so the next still runs.
  setup.features = {{"PageSize", "A4", "<</PageSize[595 842]>>setpagedevice"}, {"Duplex", "None", "x\n"}};
  setup.copies = 3;
  setup.collate = true;
  Job job(setup);
  job.Pages(1);
  EXPECT_NE(job.stream.find("[16]\n[{\n%%BeginFeature: *PageSize A4\n<</PageSize[595 842]>>setpagedevice\n"
                            "%%EndFeature\n} stopped cleartomark\n[{\n%%BeginFeature: *Duplex None\nx\n%%EndFeature\n"
                            "} stopped cleartomark\n"),
            std::string::npos)
      << job.stream;
  EXPECT_NE(job.stream.find("<< /NumCopies 3 /Collate true >> setpagedevice"), std::string::npos);
}

TEST(PsWriter, LandscapeTurnsEachPageAndTheHeaderSaysSo) {
  PsJobSetup setup;
  setup.landscape = true;
  Job job(setup);
  job.Pages(2);
  // Turning by 90 degrees sends (x, y) to (-y, x). With the shift by -612 first applied to a
  // point, the page's origin lands at (612, 0) and its far corner (792, 612) at (0, 792), so the
  // page covers the upright sheet exactly.
  EXPECT_EQ(Count(job.stream, "[101]\n90 rotate 0 -612 translate\n[102]\n"), 2u);
  EXPECT_EQ(Count(job.stream, "%%Orientation: Landscape\n"), 1u);
}

TEST(PsWriter, ADocumentWithoutPagesIsStillComplete) {
  Job job;
  // The header does not wait for a first page: ending the job is enough to write it.
  job.writer->EndDocument();
  EXPECT_EQ(job.stream.rfind("[1]\n[2]\n%!PS-Adobe-3.0\n", 0), 0u);
  EXPECT_NE(job.stream.find("%%Pages: 0\n"), std::string::npos);
  EXPECT_EQ(Count(job.stream, "%%Page: "), 0u);
}

TEST(PsOutput, BlocksHaveAFixedSizeWhateverTheJobsLength) {
  size_t largest = 0, total = 0, blocks = 0;
  PsOutput output([&](const BYTE*, DWORD size) {
    largest = std::max<size_t>(largest, size);
    total += size;
    ++blocks;
    return true;
  });
  const std::string page(10000, 'x');
  for (int i = 0; i < 1000; ++i) output.Write(page);
  output.Flush();
  EXPECT_EQ(largest, PsOutput::kBlockSize);
  EXPECT_EQ(total, 10000u * 1000u);
  // The division rounds up because a remainder smaller than a block goes out with Flush.
  EXPECT_EQ(blocks, (total + PsOutput::kBlockSize - 1) / PsOutput::kBlockSize);
}

TEST(PsOutput, ARefusedBlockIsReportedAndLaterBytesDropped) {
  int calls = 0;
  PsOutput output([&](const BYTE*, DWORD) {
    ++calls;
    return false;
  });
  // Each write is a full block. Once the first has been refused the sink is not called again, so
  // calls stays at 1.
  output.Write(std::string(PsOutput::kBlockSize, 'a'));
  output.Write(std::string(PsOutput::kBlockSize, 'b'));
  EXPECT_FALSE(output.Ok());
  EXPECT_EQ(calls, 1);
}

}  // namespace
