// Enumerates 10,000 watermark records (704-byte REG_BINARY values) by index with RegEnumValueW and,
// in the same run, scans the same rows of the hive file with SQLite directly; prints both times and
// their ratio. An enumeration that rescanned the key for every index would show a ratio in the
// thousands; reading each row once keeps it a small constant. One warm-up round, then the two
// alternate round by round; the fastest and the median of each are printed, the ratio of medians
// with its goal.
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "winreg.h"

namespace {

constexpr DWORD kValues = 10000;
constexpr DWORD kRecordSize = 704;
constexpr int kRounds = 21;
constexpr double kGoal = 2.0;
constexpr const char16_t* kLibrary = u"Software\\Quorvex\\PSPlugIn\\Bench Driver\\Watermarks";

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const char* what, long code) {
  std::fprintf(stderr, "registry_enum_bench: %s failed (%ld)\n", what, code);
  std::exit(1);
}

void Fill() {
  HKEY key = nullptr;
  if (LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, kLibrary, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr))
    Fail("RegCreateKeyExW", rc);
  std::vector<BYTE> record(kRecordSize);
  for (DWORD i = 0; i < kValues; ++i) {
    const std::string name = "Watermark " + std::to_string(i);
    const std::u16string name16(name.begin(), name.end());
    std::memcpy(record.data(), &i, sizeof i);
    if (LONG rc = RegSetValueExW(key, name16.c_str(), 0, REG_BINARY, record.data(), kRecordSize))
      Fail("RegSetValueExW", rc);
  }
  RegCloseKey(key);
}

// Seconds for one enumeration of every value, name, type and data, through a new handle.
double EnumerateByIndex() {
  const auto start = Clock::now();
  HKEY key = nullptr;
  if (LONG rc = RegOpenKeyExW(HKEY_CURRENT_USER, kLibrary, 0, KEY_READ, &key)) Fail("RegOpenKeyExW", rc);
  WCHAR name[128];
  BYTE data[kRecordSize];
  DWORD seen = 0;
  for (;; ++seen) {
    DWORD length = 128, type = 0, size = kRecordSize;
    const LONG rc = RegEnumValueW(key, seen, name, &length, nullptr, &type, data, &size);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) Fail("RegEnumValueW", rc);
  }
  RegCloseKey(key);
  if (seen != kValues) Fail("counting the values", long(seen));
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds for one scan of the same rows, copied out the same way.
double ScanDirectly(const std::filesystem::path& hiveFile) {
  const auto start = Clock::now();
  sqlite3* db = nullptr;
  if (int rc = sqlite3_open_v2(hiveFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr)) Fail("sqlite3_open_v2", rc);
  sqlite3_stmt* scan = nullptr;
  const char* sql =
      "SELECT name, type, data FROM vals WHERE key = (SELECT key FROM vals LIMIT 1) ORDER BY id";
  if (int rc = sqlite3_prepare_v2(db, sql, -1, &scan, nullptr)) Fail("sqlite3_prepare_v2", rc);
  WCHAR name[128];
  BYTE data[kRecordSize];
  DWORD seen = 0;
  while (sqlite3_step(scan) == SQLITE_ROW) {
    const size_t nameBytes = std::min<size_t>(sqlite3_column_bytes(scan, 0), sizeof name - sizeof(WCHAR));
    std::memcpy(name, sqlite3_column_blob(scan, 0), nameBytes);
    name[nameBytes / sizeof(WCHAR)] = 0;
    volatile DWORD type = DWORD(sqlite3_column_int(scan, 1));
    (void)type;
    std::memcpy(data, sqlite3_column_blob(scan, 2), std::min<size_t>(sqlite3_column_bytes(scan, 2), sizeof data));
    ++seen;
  }
  sqlite3_finalize(scan);
  sqlite3_close(db);
  if (seen != kValues) Fail("counting the rows", long(seen));
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Figures {
  double min, median;
};

Figures Summarize(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}

}  // namespace

int main() {
  char pattern[] = "/tmp/qvx-registry-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) Fail("mkdtemp", 0);
  const std::filesystem::path root = pattern;
  setenv("QVX_ROOT", root.c_str(), 1);
  setenv("QVX_USER", "bench", 1);

  Fill();
  const std::filesystem::path hiveFile = root / "registry" / "bench.hive";
  EnumerateByIndex();
  ScanDirectly(hiveFile);
  std::vector<double> api, bare;
  for (int round = 0; round < kRounds; ++round) {
    api.push_back(EnumerateByIndex());
    bare.push_back(ScanDirectly(hiveFile));
  }
  const Figures apiTime = Summarize(api), bareTime = Summarize(bare);
  const double ratio = apiTime.median / bareTime.median;
  std::printf("%u values of %u bytes; fastest and median of %d alternating rounds after a warm-up\n", unsigned(kValues),
              unsigned(kRecordSize), kRounds);
  std::printf("  RegEnumValueW by index:   min %8.3f ms  median %8.3f ms\n", apiTime.min * 1e3, apiTime.median * 1e3);
  std::printf("  bare SQLite scan:         min %8.3f ms  median %8.3f ms\n", bareTime.min * 1e3, bareTime.median * 1e3);
  std::printf("  registry / bare scan      %6.2f  (goal at most %.2f): %s\n", ratio, kGoal, ratio <= kGoal ? "met" : "NOT met");

  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
