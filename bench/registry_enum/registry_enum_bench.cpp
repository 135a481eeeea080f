// Enumerates 10,000 watermark records (704-byte REG_BINARY values) by index with RegEnumValueW and,
// in the same run, scans the same rows of the hive file with SQLite directly; prints both times and
// their ratio. An enumeration that rescanned the key for every index would show a ratio in the
// thousands; reading each row once keeps it a small constant.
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
constexpr int kRounds = 7;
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

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  char pattern[] = "/tmp/qvx-registry-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) Fail("mkdtemp", 0);
  const std::filesystem::path root = pattern;
  setenv("QVX_ROOT", root.c_str(), 1);
  setenv("QVX_USER", "bench", 1);

  Fill();
  std::vector<double> api, bare;
  for (int round = 0; round < kRounds; ++round) {
    api.push_back(EnumerateByIndex());
    bare.push_back(ScanDirectly(root / "registry" / "bench.hive"));
  }
  const double apiTime = Median(api), bareTime = Median(bare);
  std::printf("values enumerated:        %u x %u bytes\n", unsigned(kValues), unsigned(kRecordSize));
  std::printf("RegEnumValueW by index:   %.3f ms\n", apiTime * 1e3);
  std::printf("bare SQLite scan:         %.3f ms\n", bareTime * 1e3);
  std::printf("ratio (registry / bare):  %.2f\n", apiTime / bareTime);

  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
