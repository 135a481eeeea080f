/*
 * Gives the spooler tests their drivers, printers, jobs and answer buffers, and takes away
 * afterwards what they made. The add and install helpers build each name from the running test and
 * note it, with the handles and folders, in the fixture's lists; TearDown walks these lists,
 * closing handles first, then deleting printers, drivers and folders. The record and job queries
 * go through QueryInfo, which tests the size protocol on every use and returns a buffer that owns
 * the answer. Failures are recorded without stopping the helper, so callers have to cope with a
 * null handle.
 */
#include "spooler_fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "base/state_root.h"
#include "base/unicode.h"

namespace spooler_test {

std::u16string Wide(const std::string& text) { return qvx::base::FromUtf8(text); }
std::string Narrow(std::u16string_view text) { return qvx::base::ToUtf8(text); }
std::u16string WideOrEmpty(LPCWSTR text) { return text == nullptr ? std::u16string() : std::u16string(text); }

namespace {

// What a failed query answers: zeroes, so that the caller's reads find null fields and empty
// counts instead of whatever the buffer held.
constexpr size_t kFailedAnswerBytes = 4096;

}  // namespace

InfoBuffer QueryInfo(const InfoQuery& query) {
  InfoBuffer buffer;
  // Set before the first call, so that the early return below also hands back readable zeroes.
  buffer.storage.assign(kFailedAnswerBytes / sizeof(uint64_t), 0);
  DWORD needed = 0;
  SetLastError(0);
  EXPECT_FALSE(query(nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  if (needed == 0) {
    ADD_FAILURE() << "the query stated no size";
    return buffer;
  }
  // The division rounds down and the extra word makes up for it: 5000 bytes need 625 words and get
  // 626, and 100 bytes get the minimum of 512 plus one.
  buffer.storage.assign(std::max<size_t>(needed, kFailedAnswerBytes) / sizeof(uint64_t) + 1, 0);
  DWORD again = 0;
  SetLastError(0);
  EXPECT_FALSE(query(buffer.data(), needed - 1, &again));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(again, needed);
  const BOOL answered = query(buffer.data(), needed, &again);
  EXPECT_TRUE(answered) << GetLastError();
  if (!answered) std::fill(buffer.storage.begin(), buffer.storage.end(), 0);
  return buffer;
}

// Everything the test made goes again, printers before their drivers, so that the next test (or
// the next repetition of this one) finds the spooler as this one did.
void SpoolerTest::TearDown() {
  for (HANDLE handle : handles_) ClosePrinter(handle);
  for (std::u16string& printer : added_) {
    HANDLE handle = nullptr;
    if (!OpenPrinterW(printer.data(), &handle, nullptr)) continue;  // the test removed it itself
    DeletePrinter(handle);
    ClosePrinter(handle);
  }
  for (std::u16string& driver : drivers_) DeletePrinterDriverExW(nullptr, nullptr, driver.data(), DPD_DELETE_ALL_FILES, 0);
  std::error_code ignored;
  for (const std::filesystem::path& folder : folders_) std::filesystem::remove_all(folder, ignored);
}

std::u16string SpoolerTest::Name(const std::string& prefix) {
  // current_test_info() is null outside a running test, so names can be made only in one.
  // AClosedHandleIsRefused with the prefix "Printer" gives "PrinterAClosedHandleIsRefused".
  return Wide(prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

std::filesystem::path SpoolerTest::Folder(const std::string& name) {
  const std::filesystem::path folder = qvx::base::StateRoot() / "tests" / Narrow(Name(name));
  std::filesystem::create_directories(folder);
  folders_.push_back(folder);
  return folder;
}

std::u16string SpoolerTest::InstallDriver(const std::string& prefix, const std::string& configFile) {
  const std::u16string name = Name(prefix);
  const std::filesystem::path folder = Folder("files-" + prefix);
  // Each file holds its own name as its content. No ui.so is written, which makes the default UI
  // module path lead nowhere.
  for (const char* file : {"render.so", "model.ppd", "plugin.so", "plugins.ini"}) WriteFile(folder / file, file);
  // Mutable copies, as DRIVER_INFO_3W takes non-const pointers; they must last until
  // AddPrinterDriverExW returns. The dependent files form a list in which each path ends in a null
  // and one more null ends the list.
  std::u16string driverPath = Wide((folder / "render.so").string()), dataFile = Wide((folder / "model.ppd").string()),
                 config = Wide(configFile.empty() ? (folder / "ui.so").string() : configFile), help,
                 dependents = Wide((folder / "plugin.so").string()) + u'\0' + Wide((folder / "plugins.ini").string()) +
                              u'\0' + u'\0',
                 environment = u"Linux x86_64", nameCopy = name, empty;
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = nameCopy.data();
  info.pEnvironment = environment.data();
  info.pDriverPath = driverPath.data();
  info.pDataFile = dataFile.data();
  info.pConfigFile = config.data();
  info.pHelpFile = help.data();
  info.pDependentFiles = dependents.data();
  info.pMonitorName = empty.data();
  info.pDefaultDataType = empty.data();
  EXPECT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();
  drivers_.push_back(name);
  return name;
}

HANDLE SpoolerTest::AddPrinter(const std::u16string& driver, const std::u16string& port, const std::string& prefix) {
  std::u16string name = Name(prefix), driverCopy = driver, portCopy = port;
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pDriverName = driverCopy.data();
  info.pPortName = portCopy.data();
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  EXPECT_NE(printer, nullptr) << GetLastError();
  // Only a printer that was made is noted. The handle and the name are kept apart because a test
  // may close the handle itself, and TearDown then still finds the printer by name.
  if (printer != nullptr) {
    handles_.push_back(printer);
    added_.push_back(name);
  }
  return printer;
}

HANDLE SpoolerTest::Open(const std::u16string& printer) {
  std::u16string name = printer;
  HANDLE handle = nullptr;
  EXPECT_TRUE(OpenPrinterW(name.data(), &handle, nullptr)) << GetLastError();
  if (handle != nullptr) handles_.push_back(handle);
  return handle;
}

// The document encloses the page and the page encloses the write. EndDocPrinter's result is passed
// on and not checked, so a test can also cover a job whose delivery fails.
DWORD SpoolerTest::Print(HANDLE printer, const std::string& bytes, const std::u16string& document, BOOL* delivered) {
  std::u16string name = document;
  DOC_INFO_1W info{name.data(), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
  EXPECT_NE(job, 0u) << GetLastError();
  EXPECT_TRUE(StartPagePrinter(printer));
  DWORD written = 0;
  std::string copy = bytes;
  EXPECT_TRUE(WritePrinter(printer, copy.data(), DWORD(copy.size()), &written));
  EXPECT_EQ(written, copy.size());
  EXPECT_TRUE(EndPagePrinter(printer));
  *delivered = EndDocPrinter(printer);
  return job;
}

// The returned record lies in *buffer, so it is valid only until that buffer is filled again or
// destroyed.
PRINTER_INFO_2W* PrinterInfo2(HANDLE printer, InfoBuffer* buffer) {
  *buffer = QueryInfo([&](LPBYTE data, DWORD size, LPDWORD needed) { return GetPrinterW(printer, 2, data, size, needed); });
  return buffer->as<PRINTER_INFO_2W>();
}

JOB_INFO_1W* JobInfo1(HANDLE printer, DWORD job, InfoBuffer* buffer) {
  *buffer = QueryInfo([&](LPBYTE data, DWORD size, LPDWORD needed) { return GetJobW(printer, job, 1, data, size, needed); });
  return buffer->as<JOB_INFO_1W>();
}

// A file that cannot be opened reads as an empty string, without an error.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace spooler_test
