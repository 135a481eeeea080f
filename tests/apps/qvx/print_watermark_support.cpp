/*
 * Runs qvx against a temporary state root and turns the job files it writes into pixels that tests
 * can compare. The constructor adds the Demo printer, Print writes a job under a given name, and
 * Render passes that file to Ghostscript, which writes one PPM picture per page for ReadPpm to
 * load. The job name ties the two calls together, so Print has to come before Render. Failures are
 * recorded with EXPECT and the functions still return, so callers check page counts before
 * indexing.
 */
#include "print_watermark_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qvx::test {

namespace {

const std::filesystem::path kPrinters = std::filesystem::path(__FILE__).parent_path() / "../../../printers";

Page ReadPpm(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The header's words, skipping the comment lines that Ghostscript writes into it.
  const auto word = [&in] {
    // Extraction skips white space, newlines included; a word that starts with # drops the rest of
    // its line and the next word is tried.
    std::string text;
    while (in >> text && text.front() == '#') std::getline(in, text);
    return text;
  };
  const std::string magic = word();
  const int width = std::atoi(word().c_str());
  const int height = std::atoi(word().c_str());
  const int maximum = std::atoi(word().c_str());
  // Exactly one white-space byte separates the header from the pixels. Skipping more could swallow
  // pixel bytes that happen to look like white space.
  in.get();
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  // A file shorter than its header promises leaves the stream failed after the read, so it is
  // caught here too.
  EXPECT_TRUE(in && magic == "P6" && maximum == 255) << file;
  return Page(width, height, std::move(pixels));
}

}  // namespace

Page::Page(int width, int height, std::vector<uint8_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {}

// Outside the page everything is white, which lets InkDifference walk over the larger of two page
// sizes.
Rgb Page::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {255, 255, 255};
  // Three bytes per pixel, row by row: on a page 425 wide, x=2 and y=1 start at (425 + 2) * 3 =
  // 1281.
  const size_t at = (static_cast<size_t>(y) * width_ + x) * 3;
  return {pixels_[at], pixels_[at + 1], pixels_[at + 2]};
}

InkBox Page::BoxOf(Rgb colour) const {
  // Starts inside out, so the first match sets all four sides, and with no match right stays below
  // left, which is what empty() tests.
  InkBox box{width_, height_, -1, -1};
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (!(At(x, y) == colour)) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

PrintTest::PrintTest() {
  const RunResult added =
      RunQvx(root(), {"printer", "add", "Demo", "--ppd", (kPrinters / "quorvex-demo.ppd").string()});
  EXPECT_EQ(0, added.status) << added.err;
}

RunResult PrintTest::Print(const std::string& job, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"print", "-P", "Demo", "-o", (temp_ / job).string()};
  all.insert(all.end(), args.begin(), args.end());
  return RunQvx(root(), all);
}

std::vector<Page> RenderWithGhostscript(const std::filesystem::path& file, const std::filesystem::path& folder, int dpi,
                                        const std::vector<std::string>& options) {
  std::filesystem::create_directories(folder);
  // The page number is padded with zeros so that sorting by name gives page order: 002 comes
  // before 010.
  std::vector<std::string> arguments = {"-sDEVICE=ppmraw", "-r" + std::to_string(dpi),
                                        "-sOutputFile=" + (folder / "%03d.ppm").string()};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const GhostscriptResult run = Ghostscript(arguments, file);
  EXPECT_TRUE(run.ok) << run.output;
  std::vector<std::filesystem::path> files;
  // Takes every picture in the folder, those of an earlier render included, so each job needs a
  // folder of its own; Render derives it from the job name.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".ppm") files.push_back(entry.path());
  // Directory iteration has no defined order.
  std::sort(files.begin(), files.end());
  std::vector<Page> pages;
  for (const auto& file : files) pages.push_back(ReadPpm(file));
  return pages;
}

std::vector<Page> PrintTest::Render(const std::string& job, int dpi) {
  return RenderWithGhostscript(temp_ / job, temp_ / (job + ".pages"), dpi, {});
}

int InkDifference(const Page& a, const Page& b) {
  int differing = 0;
  for (int y = 0; y < std::max(a.height(), b.height()); ++y)
    for (int x = 0; x < std::max(a.width(), b.width()); ++x) differing += IsInk(a.At(x, y)) != IsInk(b.At(x, y)) ? 1 : 0;
  return differing;
}

std::string PrintTest::TextDocument(const std::string& name, const std::vector<std::string>& pages) {
  std::string text;
  for (size_t i = 0; i < pages.size(); ++i) text += (i > 0 ? "\f" : "") + pages[i];
  WriteFile(temp_ / name, text);
  return (temp_ / name).string();
}

}  // namespace qvx::test
