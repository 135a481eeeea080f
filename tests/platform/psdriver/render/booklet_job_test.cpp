// Booklet jobs from the writer, with a render plug-in double that marks the injection points it
// is asked at: the stream they make and the sheet sides Ghostscript prints from it.
#include <gtest/gtest.h>
#include <printoem.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "booklet_child_process.h"
#include "ghostscript.h"
#include "psdriver/ps_writer.h"

namespace {

using qvx::psdriver::PsJobSetup;
using qvx::psdriver::PsOutput;
using qvx::psdriver::PsWriter;

// Page p of a test document: p black squares (ink that can be counted whatever the turn and
// scale of the page) and its number, big, in light grey for the eye.
std::string NumberedPage(int page) {
  std::string body = "0.75 setgray /Helvetica findfont 220 scalefont setfont 150 80 moveto (" + std::to_string(page) +
                     ") show 0 setgray\n";
  for (int i = 0; i < page; ++i)
    body += std::to_string(90 + i % 4 * 120) + " " + std::to_string(640 - i / 4 * 120) + " 50 50 rectfill\n";
  return body;
}

// A booklet job of numbered pages; what the writer produced, with its plug-in double marking each
// injection point it was asked at. before runs once the writer exists. Empty when the writer
// reported the job incomplete.
std::string PrintBooklet(int pages, const std::function<void(PsWriter&)>& before = [](PsWriter&) {}) {
  return InChildProcess([&] {
    std::string stream;
    PsOutput output([&](const BYTE* bytes, DWORD size) {
      stream.append(reinterpret_cast<const char*>(bytes), size);
      return true;
    });
    PsJobSetup setup;
    setup.booklet = true;
    std::unique_ptr<PsWriter> writer;
    writer = std::make_unique<PsWriter>(std::move(setup), [&](DWORD index) {
      writer->Write("%point " + std::to_string(index) + "\n");
      return false;
    }, output);
    before(*writer);
    for (int page = 1; page <= pages; ++page) {
      writer->BeginPage();
      writer->Write("%body " + std::to_string(page) + "\n" + NumberedPage(page));
      writer->EndPage();
    }
    writer->EndDocument();
    return writer->Ok() ? stream : std::string();
  }).value_or("");
}

std::vector<size_t> Positions(const std::string& text, const std::string& part) {
  std::vector<size_t> at;
  for (size_t found = text.find(part); found != std::string::npos; found = text.find(part, found + 1))
    at.push_back(found);
  return at;
}

// The output page (from 1) whose part of the stream holds offset.
int OutputPageAt(const std::string& stream, size_t offset) {
  int page = 0;
  for (size_t comment : Positions(stream, "%%Page: "))
    if (comment < offset) ++page;
  return page;
}

TEST(BookletStream, PagesTakeThePagePathInPrintedOrder) {
  const std::string s =
      PrintBooklet(5, [](PsWriter& writer) { writer.AddInjection(PSINJECT_BEGINPAGESETUP, 2, "%for page 2"); });
  // Nothing of a page reaches the job before the document's header.
  EXPECT_EQ(s.rfind("%point 1\n%point 2\n%!PS-Adobe-3.0\n", 0), 0u) << s.substr(0, 200);

  // Eight output pages, numbered in output order, each through every page-level point.
  const std::vector<size_t> comments = Positions(s, "%%Page: ");
  ASSERT_EQ(comments.size(), 8u);
  for (int page = 1; page <= 8; ++page) {
    const std::string comment = "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n";
    EXPECT_EQ(s.substr(comments[page - 1], comment.size()), comment);
  }
  for (const char* point : {"%point 100\n", "%point 101\n", "%point 102\n", "%point 105\n", "%point 103\n"})
    EXPECT_EQ(Positions(s, point).size(), 8u) << point;
  EXPECT_NE(s.find("%%Pages: 8\n"), std::string::npos);

  // The document's pages 1 to 5 are the output pages 2, 3, 6, 7 and 8: sides [8 1] [2 7] [6 3]
  // [4 5], with 6, 7 and 8 blank.
  const int expected[] = {2, 3, 6, 7, 8};
  for (int page = 1; page <= 5; ++page) {
    const std::vector<size_t> body = Positions(s, "%body " + std::to_string(page) + "\n");
    ASSERT_EQ(body.size(), 1u) << page;
    EXPECT_EQ(OutputPageAt(s, body[0]), expected[page - 1]) << page;
  }
  // PostScript the application asked for at its page 2 goes with that page.
  const std::vector<size_t> forPage2 = Positions(s, "%for page 2\n");
  ASSERT_EQ(forPage2.size(), 1u);
  EXPECT_EQ(OutputPageAt(s, forPage2[0]), 3);
  // Each sheet side starts its two cells once in its page setup.
  EXPECT_EQ(Positions(s.substr(s.find("%%EndSetup")), " definenup 0 0 startnup\n").size(), 4u);
}

TEST(BookletStream, ABookletWithoutPagesIsStillComplete) {
  const std::string s = PrintBooklet(0);
  ASSERT_TRUE(s.ends_with("%%EOF\n%point 19\n%point 20\n")) << s;
  EXPECT_NE(s.find("%%Pages: 0\n"), std::string::npos) << s;
  EXPECT_EQ(Positions(s, "%%Page: ").size(), 0u);
}

// A greyscale raster as Ghostscript's pgmraw device writes it.
struct Raster {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  bool Ink(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] < 100; }
};

Raster ReadPgm(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The header's fields, each after any comment lines.
  const auto field = [&in] {
    in >> std::ws;
    while (in.peek() == '#') {
      in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
      in >> std::ws;
    }
    std::string text;
    in >> text;
    return text;
  };
  Raster raster;
  const std::string magic = field();
  raster.width = std::atoi(field().c_str());
  raster.height = std::atoi(field().c_str());
  field();  // the largest value
  in.get();
  raster.pixels.resize(static_cast<size_t>(raster.width) * raster.height);
  in.read(reinterpret_cast<char*>(raster.pixels.data()), static_cast<std::streamsize>(raster.pixels.size()));
  if (magic != "P5" || !in) raster = {};
  return raster;
}

// Separate blots of ink in the rows [top, bottom).
int Blots(const Raster& r, int top, int bottom) {
  std::vector<bool> seen(r.pixels.size());
  int blots = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < r.width; ++x) {
      if (!r.Ink(x, y) || seen[static_cast<size_t>(y) * r.width + x]) continue;
      ++blots;
      std::vector<std::pair<int, int>> todo{{x, y}};
      seen[static_cast<size_t>(y) * r.width + x] = true;
      while (!todo.empty()) {
        const auto [cx, cy] = todo.back();
        todo.pop_back();
        const std::pair<int, int> next[] = {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
        for (const auto& [nx, ny] : next) {
          if (nx < 0 || nx >= r.width || ny < top || ny >= bottom) continue;
          const size_t at = static_cast<size_t>(ny) * r.width + nx;
          if (seen[at] || !r.Ink(nx, ny)) continue;
          seen[at] = true;
          todo.push_back({nx, ny});
        }
      }
    }
  return blots;
}

bool RenderSides(const std::filesystem::path& job, const std::string& pattern) {
  return Ghostscript({"-sDEVICE=pgmraw", "-r24", "-sOutputFile=" + pattern}, job).ok;
}

class BookletPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!GhostscriptAvailable()) GTEST_SKIP() << "Ghostscript is not installed";
    dir_ = std::filesystem::temp_directory_path() / ("qvx-booklet-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

// On a portrait sheet the two pages of a side lie across it; the side's first page, read with
// the sheet turned to landscape, is the one in the sheet's lower half.
TEST_F(BookletPrint, EachSideCarriesItsTwoPagesInTheirHalves) {
  struct Case {
    int pages;
    std::vector<std::pair<int, int>> sides;  // the ink count of the first and second half; 0 blank
  };
  const Case cases[] = {{8, {{8, 1}, {2, 7}, {6, 3}, {4, 5}}}, {5, {{0, 1}, {2, 0}, {0, 3}, {4, 5}}}};
  for (const Case& c : cases) {
    const std::filesystem::path file = dir_ / ("booklet" + std::to_string(c.pages) + ".ps");
    std::ofstream(file, std::ios::binary) << PrintBooklet(c.pages);
    const std::string pattern = (dir_ / ("side" + std::to_string(c.pages) + "-%d.pgm")).string();
    ASSERT_TRUE(RenderSides(file, pattern)) << c.pages;
    ASSERT_FALSE(std::filesystem::exists(dir_ / ("side" + std::to_string(c.pages) + "-" +
                                                 std::to_string(c.sides.size() + 1) + ".pgm")))
        << c.pages << ": more sides than expected";
    for (size_t side = 0; side < c.sides.size(); ++side) {
      const Raster raster =
          ReadPgm(dir_ / ("side" + std::to_string(c.pages) + "-" + std::to_string(side + 1) + ".pgm"));
      ASSERT_GT(raster.height, 0) << c.pages << " side " << side + 1;
      const int half = raster.height / 2;
      EXPECT_EQ(Blots(raster, half, raster.height), c.sides[side].first) << c.pages << " side " << side + 1;
      EXPECT_EQ(Blots(raster, 0, half), c.sides[side].second) << c.pages << " side " << side + 1;
    }
  }
}

}  // namespace
