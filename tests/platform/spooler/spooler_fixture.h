// What the spooler tests share: drivers and printers named after the running test (so tests run
// together in one process keep out of each other's way), and the size-query-then-data protocol.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "winbase.h"
#include "winspool.h"

namespace spooler_test {

std::u16string Wide(const std::string& text);
std::string Narrow(std::u16string_view text);
std::u16string WideOrEmpty(LPCWSTR text);

// A buffer whose start suits any structure the spooler answers with.
struct InfoBuffer {
  std::vector<uint64_t> storage;
  LPBYTE data() { return reinterpret_cast<LPBYTE>(storage.data()); }
  template <class T>
  T* as() { return reinterpret_cast<T*>(data()); }
};

// The query's answer: asked once with no buffer (which must fail with ERROR_INSUFFICIENT_BUFFER
// and state the size), once with one byte too few (the same), then with the size stated.
using InfoQuery = std::function<BOOL(LPBYTE buffer, DWORD size, LPDWORD needed)>;
InfoBuffer QueryInfo(const InfoQuery& query);

class SpoolerTest : public ::testing::Test {
 protected:
  void TearDown() override;

  // "<prefix><test name>", unique to the test.
  static std::u16string Name(const std::string& prefix);
  // A folder of the test's own below the state root.
  std::filesystem::path Folder(const std::string& name);

  // Installs a driver whose files are placeholders in the test's folder, with `configFile` as its
  // UI module (none: a path where no module is).
  std::u16string InstallDriver(const std::string& prefix = "Driver", const std::string& configFile = "");
  // Removes a driver installed by other means at the end of the test, with its files.
  void RemoveDriverAtEnd(const std::u16string& driver) { drivers_.push_back(driver); }
  // Adds a printer and keeps its handle open until the end of the test.
  HANDLE AddPrinter(const std::u16string& driver, const std::u16string& port, const std::string& prefix = "Printer");
  HANDLE Open(const std::u16string& printer);

  // Spools `bytes` as one job; the job id, and EndDocPrinter's result in *delivered.
  DWORD Print(HANDLE printer, const std::string& bytes, const std::u16string& document, BOOL* delivered);

  std::vector<HANDLE> handles_;

 private:
  std::vector<std::u16string> added_;  // printers AddPrinter made, removed at the end of the test
  std::vector<std::u16string> drivers_;
  std::vector<std::filesystem::path> folders_;
};

PRINTER_INFO_2W* PrinterInfo2(HANDLE printer, InfoBuffer* buffer);
JOB_INFO_1W* JobInfo1(HANDLE printer, DWORD job, InfoBuffer* buffer);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace spooler_test
