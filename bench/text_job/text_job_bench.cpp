// qvx print with a text document, against the text-to-PostScript converters a person would use
// instead, in one run: 1,000 pages into a file against a2ps and enscript; the same job with the
// dynamic watermark "Date and Time" (expanded afresh on every page) against the plain one; and the
// peak memory of a text job at 100 and 10,000 pages, which must stay flat.
#include <cstdio>
#include <fstream>
#include <string>

#include "process_bench.h"

namespace {

constexpr int kRounds = 11;
constexpr int kLinesPerPage = 60;

// Exactly kLinesPerPage lines per page, short enough not to wrap, a form feed between pages.
void WriteDocument(const std::string& file, int pages) {
  std::ofstream out(file, std::ios::binary);
  for (int page = 1; page <= pages; ++page) {
    if (page > 1) out << '\f';
    for (int line = 1; line <= kLinesPerPage; ++line)
      out << "Page " << page << ", line " << line << ": the quick brown fox jumps over the lazy dog\n";
  }
}

bench::Command Print(const std::string& label, const std::string& root, const std::string& document,
                     const std::string& output, std::vector<std::string> extra = {}) {
  std::vector<std::string> argv = {QVX_BINARY, "print", "-P", "Bench"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.insert(argv.end(), {"-o", output, document});
  return {label, argv, "/dev/null", {{"QVX_ROOT", root}}};
}

}  // namespace

int main() {
  const bench::ScratchFolder dir("qvx-text-bench");
  const std::string root = dir / "root";
  bench::RunOnce({"printer add", {QVX_BINARY, "printer", "add", "Bench", "--ppd", QVX_DEMO_PPD, "--port", "file:" + (dir / "port")},
                  "/dev/null", {{"QVX_ROOT", root}}});
  const std::string small = dir / "100.txt", document = dir / "1000.txt", large = dir / "10000.txt";
  WriteDocument(small, 100);
  WriteDocument(document, 1000);
  WriteDocument(large, 10000);
  const std::string job = dir / "job.prn";
  std::printf("median and fastest of %d interleaved runs after a warm-up; ratios of medians\n", kRounds);

  std::printf("1,000-page text document (%d lines a page) into a PostScript file:\n", kLinesPerPage);
  std::vector<bench::Command> sides = {Print("qvx print", root, document, job)};
  const std::optional<std::string> a2ps = bench::FindPeer("a2ps", "a2ps");
  const std::optional<std::string> enscript = bench::FindPeer("enscript", "enscript");
  // One page of text on each sheet, as qvx prints it.
  if (a2ps) sides.push_back({"a2ps -1", {*a2ps, "-q", "-1", "-o", dir / "a2ps.ps", document}});
  if (enscript) sides.push_back({"enscript", {*enscript, "-q", "-p", dir / "enscript.ps", document}});
  const std::vector<bench::Figures> f = bench::Compare(sides, kRounds);
  size_t next = 1;
  if (a2ps) bench::ReportRatio("qvx print / a2ps", f[0], f[next++], 1.0);
  if (enscript) bench::ReportRatio("qvx print / enscript", f[0], f[next], 3.0);

  std::printf("1,000-page text job with and without a dynamic watermark:\n");
  const std::vector<bench::Figures> w = bench::Compare(
      {Print("qvx print --watermark \"Date and Time\"", root, document, job, {"--watermark", "Date and Time"}),
       Print("qvx print", root, document, job)},
      kRounds);
  bench::ReportRatio("watermarked / plain", w[0], w[1], 1.1);

  std::printf("peak memory by page count:\n");
  const std::vector<bench::Figures> m =
      bench::Compare({Print("qvx print, 10,000 pages", root, large, job), Print("qvx print, 100 pages", root, small, job)}, 3);
  bench::ReportRatio("peak memory 10,000 / 100 pages", double(m[0].peakKiB) / m[1].peakKiB, 1.1);
  return 0;
}
