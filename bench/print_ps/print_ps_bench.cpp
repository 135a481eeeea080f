// qvx print with PostScript documents, against the programs a print server runs for the same work,
// in one run: a 500-page document into a file against CUPS' pstops (with a printer description
// that wraps the job in PJL, as this driver does) and against cat; a 1-page job against pstops on
// the same page; a watermarked 500-page job against the plain one; a 1-page job on a state root
// whose history holds 10,000 jobs against the same job on a fresh root. Then the peak memory of a
// job at 50 and 5,000 pages, and with a small and a large prolog: both must stay flat.
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "process_bench.h"

namespace {

constexpr int kRounds = 11;
constexpr int kHistoryJobs = 10000;

// A DSC document of `pages` pages of 50 lines of text each; its prolog holds `prologBytes` bytes of
// procedure definitions besides the one the pages use.
void WriteDocument(const std::string& file, int pages, size_t prologBytes = 0) {
  std::ofstream out(file, std::ios::binary);
  out << "%!PS-Adobe-3.0\n%%Pages: " << pages << "\n%%EndComments\n%%BeginProlog\n/L { moveto show } bind def\n";
  for (size_t written = 0, n = 0; written < prologBytes; ++n) {
    const std::string line = "/qvxbench" + std::to_string(n) + " { " + std::to_string(n) + " pop } bind def\n";
    out << line;
    written += line.size();
  }
  out << "%%EndProlog\n%%BeginSetup\n%%EndSetup\n";
  for (int page = 1; page <= pages; ++page) {
    out << "%%Page: " << page << " " << page << "\n/Times-Roman findfont 11 scalefont setfont\n";
    for (int line = 0; line < 50; ++line)
      out << "(Line " << line << " of page " << page << ": the quick brown fox jumps over the lazy dog) 72 "
          << 740 - line * 13 << " L\n";
    out << "showpage\n";
  }
  out << "%%Trailer\n%%EOF\n";
}

// A state root with the demo printer on a file port.
std::string MakeRoot(const bench::ScratchFolder& dir, const std::string& name) {
  const std::string root = dir / name;
  bench::RunOnce({"printer add", {QVX_BINARY, "printer", "add", "Bench", "--ppd", QVX_DEMO_PPD, "--port", "file:" + (dir / (name + ".port"))},
                  "/dev/null", {{"QVX_ROOT", root}}});
  return root;
}

// Gives the root's history `count` printed jobs, as that many earlier prints would have left them.
void FillHistory(const std::string& root, int count) {
  sqlite3* db = nullptr;
  char* error = nullptr;
  std::string sql = "BEGIN;";
  for (int i = 0; i < count; ++i)
    sql += "INSERT INTO jobs(printer, document, owner, output_file, state, bytes, pages, submitted, error) "
           "VALUES('Bench', 'earlier.ps', 'bench', '', 2, 4000, 1, 0, '');";
  sql += "COMMIT;";
  if (sqlite3_open((root + "/spool.db").c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "print_ps_bench: cannot fill the job history: %s\n", error != nullptr ? error : sqlite3_errmsg(db));
    std::exit(1);
  }
  sqlite3_close(db);
}

bench::Command Print(const std::string& label, const std::string& root, const std::string& document,
                     const std::string& output, std::vector<std::string> extra = {}) {
  std::vector<std::string> argv = {QVX_BINARY, "print", "-P", "Bench"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.insert(argv.end(), {"-o", output, document});
  return {label, argv, "/dev/null", {{"QVX_ROOT", root}}};
}

bench::Command Pstops(const std::string& label, const std::string& pstops, const std::string& document,
                      const std::string& output) {
  return {label, {pstops, "1", "bench", "bench", "1", "", document}, output, {{"PPD", QVX_DEMO_PPD}}};
}

}  // namespace

int main() {
  const bench::ScratchFolder dir("qvx-print-bench");
  const std::string fresh = MakeRoot(dir, "fresh"), history = MakeRoot(dir, "history");
  FillHistory(history, kHistoryJobs);
  const std::string one = dir / "1.ps", fifty = dir / "50.ps", large = dir / "500.ps", huge = dir / "5000.ps",
                    bigProlog = dir / "50-big-prolog.ps";
  WriteDocument(one, 1);
  WriteDocument(fifty, 50);
  WriteDocument(large, 500);
  WriteDocument(huge, 5000);
  WriteDocument(bigProlog, 50, 8 << 20);
  const std::string job = dir / "job.prn";
  const std::optional<std::string> pstops = bench::FindPeer(PSTOPS_PROGRAM, "cups-filters");
  std::printf("median and fastest of %d interleaved runs after a warm-up; ratios of medians\n", kRounds);

  std::printf("500-page PostScript document into a file:\n");
  std::vector<bench::Command> sides = {Print("qvx print", fresh, large, job), {"cat", {"cat", large}, dir / "cat.ps"}};
  if (pstops) sides.push_back(Pstops("pstops (PJL printer description)", *pstops, large, dir / "pstops.prn"));
  std::vector<bench::Figures> f = bench::Compare(sides, kRounds);
  if (pstops) bench::ReportRatio("qvx print / pstops", f[0], f[2], 1.0);
  bench::ReportRatio("qvx print / cat", f[0], f[1], 3.0);

  if (pstops) {
    std::printf("1-page PostScript document into a file:\n");
    f = bench::Compare({Print("qvx print", fresh, one, job), Pstops("pstops", *pstops, one, dir / "pstops.prn")}, kRounds);
    bench::ReportRatio("qvx print / pstops", f[0], f[1], 2.0);
  }

  std::printf("500-page job with and without a watermark:\n");
  f = bench::Compare({Print("qvx print --watermark Draft", fresh, large, job, {"--watermark", "Draft"}),
                      Print("qvx print", fresh, large, job)},
                     kRounds);
  bench::ReportRatio("watermarked / plain", f[0], f[1], 1.1);

  std::printf("1-page job with %d earlier jobs in the history and on a fresh root:\n", kHistoryJobs);
  f = bench::Compare({Print("qvx print, long history", history, one, job), Print("qvx print, fresh root", fresh, one, job)},
                     kRounds);
  bench::ReportRatio("long history / fresh root", f[0], f[1], 1.1);

  std::printf("peak memory by page count and by prolog size:\n");
  f = bench::Compare({Print("qvx print, 5,000 pages", fresh, huge, job), Print("qvx print, 50 pages", fresh, fifty, job),
                      Print("qvx print, 50 pages, 8 MiB prolog", fresh, bigProlog, job)},
                     3);
  bench::ReportRatio("peak memory 5,000 / 50 pages", double(f[0].peakKiB) / f[1].peakKiB, 1.1);
  bench::ReportRatio("peak memory 8 MiB / small prolog", double(f[2].peakKiB) / f[1].peakKiB, 1.1);
  return 0;
}
