// A booklet's page bodies are kept outside memory: a long booklet needs no more than a short one,
// and a store that cannot take the bodies makes the job fail instead of printing it incomplete.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "booklet_child_process.h"
#include "psdriver/booklet_pages.h"
#include "psdriver/ps_writer.h"

namespace {

using qvx::psdriver::BookletPages;
using qvx::psdriver::PsJobSetup;
using qvx::psdriver::PsOutput;
using qvx::psdriver::PsWriter;

TEST(BookletPages, GivesEachPageBackWhole) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qvx-booklet-pages-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  BookletPages pages(dir);
  ASSERT_TRUE(pages.Ok());
  const std::string large(3 * BookletPages::kPieceSize + 17, 'x');
  pages.StartPage();
  pages.Write("first ");
  pages.Write("page");
  pages.StartPage();
  pages.StartPage();
  pages.Write(large);
  ASSERT_EQ(pages.PageCount(), 3);
  const auto copy = [&](int page) {
    std::string body;
    size_t largest = 0;
    pages.CopyPage(page, [&](std::string_view piece) {
      body += piece;
      largest = std::max(largest, piece.size());
    });
    EXPECT_LE(largest, BookletPages::kPieceSize);
    return body;
  };
  EXPECT_EQ(copy(3), large);
  EXPECT_EQ(copy(1), "first page");
  EXPECT_EQ(copy(2), "");
  // Reading back does not disturb later writes.
  pages.Write("!");
  EXPECT_EQ(copy(3), large + "!");
  EXPECT_TRUE(pages.Ok());
  // The file has no name from the start.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A booklet of pages with 64 KB bodies each, into a sink that drops the bytes; whether the job
// was complete.
bool PrintBooklet(int pages) {
  PsJobSetup setup;
  setup.booklet = true;
  PsOutput output([](const BYTE*, DWORD) { return true; });
  PsWriter writer(setup, [](DWORD) { return false; }, output);
  const std::string body(64 * 1024, '%');
  for (int page = 0; page < pages; ++page) {
    writer.BeginPage();
    writer.Write(body);
    writer.EndPage();
  }
  writer.EndDocument();
  return writer.Ok();
}

TEST(BookletPages, ALongBookletNeedsNoMoreMemoryThanAShortOne) {
  // How much the peak resident size grows while a booklet is printed, in a fresh process each.
  const auto growth = [](int pages) {
    const auto kilobytes = InChildProcess([pages] {
      const long before = PeakKilobytes();
      return PrintBooklet(pages) ? std::to_string(PeakKilobytes() - before) : std::string("-1");
    });
    return kilobytes ? std::stol(*kilobytes) : -1L;
  };
  const long short40 = growth(40);
  const long long400 = growth(400);
  ASSERT_GE(short40, 0);
  ASSERT_GE(long400, 0);
  // The 400 pages' bodies are 25 MB; held in memory they would show.
  EXPECT_LT(long400, short40 + 4 * 1024) << "40 pages: " << short40 << " KB, 400 pages: " << long400 << " KB";
}

TEST(BookletPages, AStoreThatCannotTakeThePagesFailsTheJob) {
  const auto complete = [](bool limited) {
    return InChildProcess([limited] {
      if (limited) {
        // Files may not grow beyond 1 MB: writing the page bodies fails with EFBIG.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024 * 1024, 1024 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      return std::string(PrintBooklet(40) ? "complete" : "incomplete");
    });
  };
  EXPECT_EQ(complete(true), "incomplete");
  EXPECT_EQ(complete(false), "complete");
}

}  // namespace
