// Printers through their published behaviour: opening, adding, the buffer protocol per level,
// changes through SetPrinterW, the default and per-user device modes, listing and deleting.
#include <cstdlib>
#include <cstring>

#include "spooler_fixture.h"

namespace spooler_test {
namespace {

class PrinterApi : public SpoolerTest {};

// A device mode with a private part, recognisable by its name and its last byte.
std::vector<BYTE> MakeDevmode(const std::u16string& name, BYTE mark) {
  // The vector is one block, the public structure followed by 12 private bytes. The mark goes into
  // the last of these, so a copy that loses or shortens the private part no longer compares equal.
  std::vector<BYTE> bytes(sizeof(DEVMODEW) + 12, 0);
  auto* devmode = reinterpret_cast<DEVMODEW*>(bytes.data());
  // At most 31 of the field's 32 characters are copied, so the zero fill leaves a terminator even
  // for a longer name.
  std::memcpy(devmode->dmDeviceName, name.c_str(), std::min<size_t>(name.size(), 31) * sizeof(WCHAR));
  devmode->dmSize = sizeof(DEVMODEW);
  devmode->dmDriverExtra = 12;
  bytes.back() = mark;
  return bytes;
}

std::vector<BYTE> DevmodeBytes(const DEVMODEW* devmode) {
  if (devmode == nullptr) return {};
  const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
  // The length comes from the structure's own two size fields, so the private part is compared
  // too: sizeof(DEVMODEW) + 12 bytes for one from MakeDevmode.
  return std::vector<BYTE>(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
}

// Level 8 and 9 device modes; none when the printer has none for that level.
std::vector<BYTE> LevelDevmode(HANDLE printer, DWORD level) {
  // Level 9 is read through PRINTER_INFO_8W as well, since both structures hold just one device
  // mode pointer. The bytes are copied out before the buffer goes at the return.
  InfoBuffer buffer =
      QueryInfo([&](LPBYTE data, DWORD size, LPDWORD needed) { return GetPrinterW(printer, level, data, size, needed); });
  return DevmodeBytes(buffer.as<PRINTER_INFO_8W>()->pDevMode);
}

void SetLevelDevmode(HANDLE printer, DWORD level, std::vector<BYTE>* devmode) {
  // A null vector pointer gives a null device mode, which at level 9 takes the user's own
  // preferences away.
  PRINTER_INFO_8W info{devmode == nullptr ? nullptr : reinterpret_cast<DEVMODEW*>(devmode->data())};
  // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
  ASSERT_TRUE(SetPrinterW(printer, level, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();
}

bool Inside(const void* pointer, InfoBuffer& buffer) {
  const auto* p = static_cast<const BYTE*>(pointer);
  return p >= buffer.data() && p < buffer.data() + buffer.storage.size() * sizeof(uint64_t);
}

TEST_F(PrinterApi, OpeningAnUnknownPrinterFailsWithInvalidPrinterName) {
  std::u16string name = u"NoSuchPrinter";
  // Starts as a non-null value, so the null found at the end shows that the failed call cleared
  // it.
  HANDLE handle = reinterpret_cast<HANDLE>(1);
  SetLastError(0);
  EXPECT_FALSE(OpenPrinterW(name.data(), &handle, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
  EXPECT_EQ(handle, nullptr);
}

TEST_F(PrinterApi, LevelTwoAnswersTheRecordInOneBufferAndNamesMatchWithoutCase) {
  const std::u16string driver = InstallDriver();
  HANDLE added = AddPrinter(driver, u"file:relative/out.prn");
  ASSERT_NE(added, nullptr);
  // Differs from the added name in the case of its prefix only; if names were matched exactly,
  // Open would fail here.
  std::u16string upper = Name("PRINTER");
  HANDLE printer = Open(upper);
  InfoBuffer buffer;
  const PRINTER_INFO_2W* info = PrinterInfo2(printer, &buffer);
  EXPECT_EQ(WideOrEmpty(info->pPrinterName), Name("Printer"));  // as first spelt
  EXPECT_EQ(WideOrEmpty(info->pDriverName), driver);
  // A relative file port is fixed when the printer is added, not wherever a job comes from.
  EXPECT_EQ(Narrow(WideOrEmpty(info->pPortName)),
            "file:" + (std::filesystem::current_path() / "relative/out.prn").string());
  EXPECT_FALSE(WideOrEmpty(info->pPrintProcessor).empty());
  EXPECT_EQ(WideOrEmpty(info->pDatatype), u"RAW");
  EXPECT_EQ(info->pDevMode, nullptr);
  for (const void* field : {static_cast<const void*>(info->pPrinterName), static_cast<const void*>(info->pDriverName),
                            static_cast<const void*>(info->pPortName), static_cast<const void*>(info->pPrintProcessor)})
    EXPECT_TRUE(Inside(field, buffer));

  InfoBuffer level1 =
      QueryInfo([&](LPBYTE data, DWORD size, LPDWORD needed) { return GetPrinterW(printer, 1, data, size, needed); });
  EXPECT_EQ(WideOrEmpty(level1.as<PRINTER_INFO_1W>()->pName), Name("Printer"));
}

TEST_F(PrinterApi, AddingRefusesWhatCannotMakeAPrinter) {
  const std::u16string driver = InstallDriver();
  // Takes the name that the lower-case "printer" row below collides with, and shows that a socket
  // port without a port number is accepted.
  ASSERT_NE(AddPrinter(driver, u"socket://127.0.0.1"), nullptr);
  // Each row has one thing wrong and the rest valid, so the error code tells which check refused
  // it. For example 99999 is above 65535, the highest TCP port, while the name and driver of that
  // row would do.
  struct Case {
    std::u16string name, driver, port;
    DWORD error;
  } cases[] = {
      {Name("Other"), driver, u"lpt1:", ERROR_UNKNOWN_PORT},
      {Name("Other"), driver, u"socket://", ERROR_UNKNOWN_PORT},
      {Name("Other"), driver, u"socket://host:99999", ERROR_UNKNOWN_PORT},
      {Name("Other"), driver, u"socket://[::1", ERROR_UNKNOWN_PORT},
      {Name("Other"), driver, u"cups:bad queue", ERROR_UNKNOWN_PORT},
      {Name("Other"), driver, u"file:", ERROR_UNKNOWN_PORT},
      {Name("Other"), u"NoSuchDriver", u"file:/tmp/x", ERROR_UNKNOWN_PRINTER_DRIVER},
      {Name("printer"), driver, u"file:/tmp/x", ERROR_PRINTER_ALREADY_EXISTS},
      {u"bad\\name", driver, u"file:/tmp/x", ERROR_INVALID_PRINTER_NAME},
      {u"", driver, u"file:/tmp/x", ERROR_INVALID_PRINTER_NAME},
  };
  for (Case& c : cases) {
    PRINTER_INFO_2W info{};
    info.pPrinterName = c.name.data();
    info.pDriverName = c.driver.data();
    info.pPortName = c.port.data();
    SetLastError(0);
    EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr) << Narrow(c.port);
    EXPECT_EQ(GetLastError(), c.error) << Narrow(c.name) << " " << Narrow(c.port);
  }
}

TEST_F(PrinterApi, SetPrinterLevelTwoChangesTheRecordButNotTheName) {
  HANDLE printer = AddPrinter(InstallDriver(), u"file:/tmp/a.prn");
  InfoBuffer buffer;
  PRINTER_INFO_2W* info = PrinterInfo2(printer, &buffer);
  std::u16string processor = u"quorvex-demC", port = u"socket://printer.example:9101";
  std::vector<BYTE> devmode = MakeDevmode(u"Default", 0x5A);
  // The record is edited in place and handed back, so the fields the test leaves alone return as
  // they were read. The new strings are locals, which must outlive the SetPrinterW call.
  info->pPrintProcessor = processor.data();
  info->pPortName = port.data();
  info->pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  ASSERT_TRUE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(info), 0)) << GetLastError();

  InfoBuffer after;
  const PRINTER_INFO_2W* changed = PrinterInfo2(printer, &after);
  EXPECT_EQ(WideOrEmpty(changed->pPrintProcessor), processor);
  EXPECT_EQ(WideOrEmpty(changed->pPortName), port);
  EXPECT_EQ(DevmodeBytes(changed->pDevMode), devmode);

  std::u16string otherName = u"Renamed";
  // A copy of the structure still points to the strings in `after`, so that buffer has to stay
  // alive until the last call that uses the copy.
  PRINTER_INFO_2W rename = *changed;
  rename.pPrinterName = otherName.data();
  SetLastError(0);
  EXPECT_FALSE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&rename), 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
  std::u16string badPort = u"parallel:1";
  // Starts again from the stored record; with the refused name still in it, the call could fail
  // for the name and not for the port.
  rename = *changed;
  rename.pPortName = badPort.data();
  EXPECT_FALSE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&rename), 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PORT));
  InfoBuffer unchanged;
  EXPECT_EQ(WideOrEmpty(PrinterInfo2(printer, &unchanged)->pPortName), port);
}

TEST_F(PrinterApi, PreferencesAreEachUsersOwnOverThePrintersDefault) {
  HANDLE printer = AddPrinter(InstallDriver(), u"file:/tmp/a.prn");
  // QVX_USER decides whose preferences level 9 reads and writes. It is process-wide, which is why
  // the test unsets it at its end.
  setenv("QVX_USER", "alice", 1);
  InfoBuffer none =
      QueryInfo([&](LPBYTE data, DWORD size, LPDWORD needed) { return GetPrinterW(printer, 9, data, size, needed); });
  EXPECT_EQ(none.as<PRINTER_INFO_9W>()->pDevMode, nullptr);

  std::vector<BYTE> fallback = MakeDevmode(u"Default", 1), alice = MakeDevmode(u"Alice", 2);
  SetLevelDevmode(printer, 8, &fallback);
  SetLevelDevmode(printer, 9, &alice);
  EXPECT_EQ(LevelDevmode(printer, 9), alice);
  EXPECT_EQ(LevelDevmode(printer, 8), fallback);
  InfoBuffer level2;
  EXPECT_EQ(DevmodeBytes(PrinterInfo2(printer, &level2)->pDevMode), fallback);

  // Bob has chosen nothing, so level 9 is empty and does not fall back to the default, which level
  // 8 still answers.
  setenv("QVX_USER", "bob", 1);
  EXPECT_EQ(LevelDevmode(printer, 9), std::vector<BYTE>());
  EXPECT_EQ(LevelDevmode(printer, 8), fallback);

  setenv("QVX_USER", "alice", 1);
  SetLevelDevmode(printer, 9, nullptr);
  EXPECT_EQ(LevelDevmode(printer, 9), std::vector<BYTE>());
  unsetenv("QVX_USER");
}

TEST_F(PrinterApi, ADevmodeThatMisstatesItsSizeIsRefused) {
  HANDLE printer = AddPrinter(InstallDriver(), u"file:/tmp/a.prn");
  std::vector<BYTE> devmode = MakeDevmode(u"Short", 1);
  // The vector keeps its full length and only the stated size is wrong, so the refusal has to come
  // from checking dmSize.
  reinterpret_cast<DEVMODEW*>(devmode.data())->dmSize = 10;
  PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(devmode.data())};
  SetLastError(0);
  EXPECT_FALSE(SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&info), 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(PrinterApi, EnumPrintersListsEveryPrinterAtBothLevels) {
  const std::u16string driver = InstallDriver();
  AddPrinter(driver, u"file:/tmp/a.prn", "First");
  AddPrinter(driver, u"cups:queue", "Second");
  for (DWORD level : {1u, 2u}) {
    // Captured by reference, so after QueryInfo returns it holds the count from its last query.
    DWORD returned = 0;
    InfoBuffer buffer = QueryInfo([&](LPBYTE data, DWORD size, LPDWORD needed) {
      return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, level, data, size, needed, &returned);
    });
    std::vector<std::u16string> names;
    for (DWORD i = 0; i < returned; ++i)
      names.push_back(level == 1 ? WideOrEmpty(buffer.as<PRINTER_INFO_1W>()[i].pName)
                                 : WideOrEmpty(buffer.as<PRINTER_INFO_2W>()[i].pPrinterName));
    EXPECT_NE(std::find(names.begin(), names.end(), Name("First")), names.end()) << level;
    EXPECT_NE(std::find(names.begin(), names.end(), Name("Second")), names.end()) << level;
  }
}

TEST_F(PrinterApi, ADeletedPrinterCannotBeOpenedAndItsHandlesStopWorking) {
  HANDLE printer = AddPrinter(InstallDriver(), u"file:/tmp/a.prn");
  ASSERT_TRUE(DeletePrinter(printer));
  DWORD needed = 0;
  SetLastError(0);
  // The handle itself is still open, so the error names the printer as gone; a closed handle gives
  // ERROR_INVALID_HANDLE instead, as the next test shows.
  EXPECT_FALSE(GetPrinterW(printer, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
  std::u16string name = Name("Printer");
  HANDLE again = nullptr;
  EXPECT_FALSE(OpenPrinterW(name.data(), &again, nullptr));
}

TEST_F(PrinterApi, AClosedHandleIsRefused) {
  std::u16string name = Name("Printer");
  HANDLE printer = AddPrinter(InstallDriver(), u"file:/tmp/a.prn");
  // Keeps TearDown from closing the handle a second time. The printer is still removed, because
  // TearDown opens it again by its name.
  handles_.clear();
  ASSERT_TRUE(ClosePrinter(printer));
  DWORD needed = 0;
  SetLastError(0);
  EXPECT_FALSE(GetPrinterW(printer, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ClosePrinter(printer));
}

}  // namespace
}  // namespace spooler_test
