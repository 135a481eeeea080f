/*
 * Reads the test module's strings, dialog template and version resource through the Win32 calls
 * and compares them with known contents. The ResourceTest cases work through the handle of a
 * module loaded for each test, while the VersionInfo cases pass a file path and need no loaded
 * module. A version query goes in steps: ask for the size, copy the block, then look up values in
 * it. The lookups return pointers into the block, so the block must outlive them.
 */
#include <gtest/gtest.h>
#include <winuser.h>
#include <winver.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "test_module_ids.h"


namespace {

const std::u16string kModulePath = qvx::base::FromUtf8(BASE_TEST_MODULE);

class ResourceTest : public testing::Test {
 protected:
  void SetUp() override { module_ = LoadLibraryW(kModulePath.c_str()); ASSERT_NE(nullptr, module_); }
  void TearDown() override { FreeLibrary(module_); }

  std::u16string Load(UINT id, int capacity = 512) {
    // The filler exposes a missing or misplaced terminator: the length counted up to the first
    // zero must equal the length the call returned.
    std::vector<WCHAR> buffer(static_cast<size_t>(capacity), u'#');
    const int length = LoadStringW(module_, id, buffer.data(), capacity);
    EXPECT_EQ(std::char_traits<char16_t>::length(buffer.data()), static_cast<size_t>(length));
    return std::u16string(buffer.data(), static_cast<size_t>(length));
  }

  HMODULE module_ = nullptr;
};

TEST_F(ResourceTest, StringsKeepTheirTextExactly) {
  struct Case {
    UINT id;
    const char16_t* text;
  };
  const Case cases[] = {
      {IDS_PLAIN, u"Draft"},
      {IDS_TRAILING_BLANKS, u"Copies:   "},
      {IDS_ESCAPES, u"tab\there\nline\u263AA\\"},
      {IDS_QUOTED, u"say \"hi\" and \"bye\""},
      {IDS_EMPTY_NEIGHBOUR, u"UTF-8: caf\u00E9 \u20AC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(std::u16string(c.text), Load(c.id));
  }
}

TEST_F(ResourceTest, LoadStringFollowsThePublishedBufferRules) {
  // Cut to the capacity less the terminator.
  EXPECT_EQ(u"a fa", Load(IDS_LONG, 5));
  // A single unit holds just the terminator, so nothing of the text fits.
  EXPECT_EQ(u"", Load(IDS_LONG, 1));

  // Capacity 0: a read-only pointer to the unterminated text, and its length.
  const WCHAR* text = nullptr;
  const int length = LoadStringW(module_, IDS_TRAILING_BLANKS, reinterpret_cast<LPWSTR>(&text), 0);
  ASSERT_EQ(10, length);
  EXPECT_EQ(u"Copies:   ", std::u16string(text, 10));

  // Missing strings, in an existing block and in an absent one, give 0 and an empty buffer.
  for (UINT id : {2u, 301u, 5000u}) {
    // String tables are stored in blocks of 16 identifiers. So 2 falls in the block of IDS_PLAIN
    // (1), 301 lies between the existing 300 and 302, and 5000 is far from them all. The x filler
    // proves that the zero was written by the call.
    WCHAR buffer[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(0, LoadStringW(module_, id, buffer, 4)) << id;
    EXPECT_EQ(0, buffer[0]);
  }
  // The program has no resources of its own.
  WCHAR buffer[4];
  EXPECT_EQ(0, LoadStringW(nullptr, IDS_PLAIN, buffer, 4));
}

TEST_F(ResourceTest, DialogTemplateIsTheExtendedLayout) {
  HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(IDD_PROMPT), RT_DIALOG);
  ASSERT_NE(nullptr, found);
  const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module_, found)));
  ASSERT_NE(nullptr, data);
  const DWORD size = SizeofResource(module_, found);
  // The fixed fields of an extended template take 26 bytes, and the menu, class and title follow
  // from there.
  ASSERT_GT(size, 26u);
  // Copying the bytes avoids reading through a pointer cast to a wider type, which would depend on
  // alignment.
  auto word = [&](size_t at) {
    uint16_t value;
    std::memcpy(&value, data + at, 2);
    return value;
  };
  auto dword = [&](size_t at) {
    uint32_t value;
    std::memcpy(&value, data + at, 4);
    return value;
  };
  // Version 1 followed by 0xFFFF marks the extended layout; a plain template begins with its style
  // instead.
  EXPECT_EQ(1, word(0));
  EXPECT_EQ(0xFFFF, word(2));
  // STYLE, plus WS_CAPTION for the caption and DS_SETFONT for the font.
  EXPECT_EQ(0x80000080u | 0x00C00000u | 0x40u, dword(12));
  // Offset 16 holds the number of controls, 18 the x position and 22 the width.
  EXPECT_EQ(3, word(16));
  EXPECT_EQ(10, word(18));
  EXPECT_EQ(180, word(22));
  // No menu, no class, then the title.
  EXPECT_EQ(0, word(26));
  EXPECT_EQ(0, word(28));
  const std::u16string title = u"Manual duplex";
  for (size_t i = 0; i < title.size(); ++i) EXPECT_EQ(title[i], word(30 + 2 * i));
  // The title has 13 characters of two bytes, so its terminator is at 30 + 26 = 56.
  EXPECT_EQ(0, word(30 + 2 * title.size()));

  // The module has dialogs but none numbered 999, so the name is what is missing; it has no menus,
  // so there the type is missing. Each error code is read before another call can replace it.
  EXPECT_EQ(nullptr, FindResourceW(module_, MAKEINTRESOURCEW(999), RT_DIALOG));
  EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
  EXPECT_EQ(nullptr, FindResourceW(module_, MAKEINTRESOURCEW(1), RT_MENU));
  EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND), GetLastError());
}

TEST(VersionInfo, IsReadFromTheModuleFileWithoutLoadingIt) {
  // Starting from 7 shows that the call itself writes the zero.
  DWORD handle = 7;
  const DWORD size = GetFileVersionInfoSizeW(kModulePath.c_str(), &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(0u, handle);
  // GetModuleHandleW finds only modules already loaded, so null means that the size query left
  // none behind.
  EXPECT_EQ(nullptr, GetModuleHandleW(kModulePath.c_str()));
  std::vector<unsigned char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(kModulePath.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", reinterpret_cast<LPVOID*>(&fixed), &length));
  EXPECT_EQ(sizeof(VS_FIXEDFILEINFO), length);
  EXPECT_EQ(static_cast<DWORD>(VS_FFI_SIGNATURE), fixed->dwSignature);
  EXPECT_EQ(0x00010000u, fixed->dwFileVersionMS);  // 1.0 of the project version
  // Each half of a version packs two 16-bit numbers, the higher first: 0x00000007 is 0 and 7, and
  // 0x00030000 is 3 and 0.
  EXPECT_EQ(0x00000007u, fixed->dwFileVersionLS);
  EXPECT_EQ(0x00030000u, fixed->dwProductVersionMS);
  EXPECT_EQ(static_cast<DWORD>(VFT_DLL), fixed->dwFileType);

  DWORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translation),
                             &length));
  ASSERT_EQ(4u, length);
  // The low word is the language, 0x0409, and the high word the code page, 0x04B0. The string
  // table's key puts the language first, giving 040904B0.
  EXPECT_EQ(0x04B00409u, *translation);

  // The key as the About page builds it: eight lower-case hexadecimal digits.
  WCHAR* text = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\FileVersion",
                             reinterpret_cast<LPVOID*>(&text), &length));
  EXPECT_EQ(u"1.0.0", std::u16string(text));
  // The length of a string value counts characters with the terminator: five for 1.0.0 and one
  // more.
  EXPECT_EQ(6u, length);
  // The key is in upper case here and in lower case above, and both must find the same table.
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\ProductVersion",
                             reinterpret_cast<LPVOID*>(&text), &length));
  EXPECT_EQ(u"3.0", std::u16string(text));
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\Comments",
                              reinterpret_cast<LPVOID*>(&text), &length));
  // The first failing lookup names a string that the table lacks, this one a language that has no
  // table.
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040704B0\\FileVersion",
                              reinterpret_cast<LPVOID*>(&text), &length));
}

TEST(VersionInfo, CutCopiesStayWithinTheirBuffer) {
  const DWORD size = GetFileVersionInfoSizeW(kModulePath.c_str(), nullptr);
  ASSERT_GT(size, 120u);
  // Room for the fixed part only: the string table is beyond the copy and is not found.
  std::vector<unsigned char> block(120);
  // The block's header and key take 40 bytes with padding and the fixed part 52, so that part ends
  // at 92, inside the 120 bytes copied.
  ASSERT_TRUE(GetFileVersionInfoW(kModulePath.c_str(), 0, 120, block.data()));
  LPVOID value = nullptr;
  UINT length = 0;
  EXPECT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\FileVersion", &value, &length));
}

TEST(VersionInfo, FilesWithoutVersionResourceHaveSizeZero) {
  struct Case {
    std::string path;
    DWORD error;
  };
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  const Case cases[] = {
      {program, static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND)},  // an ELF file without resources
      {"/etc/hostname", static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND)},  // not ELF at all
      {"/nonexistent/file.so", static_cast<DWORD>(ERROR_FILE_NOT_FOUND)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Two neighbouring rows expect the same code, so without this reset the second could pass on
    // the error left by the first.
    SetLastError(0);
    EXPECT_EQ(0u, GetFileVersionInfoSizeW(qvx::base::FromUtf8(c.path).c_str(), nullptr));
    EXPECT_EQ(c.error, GetLastError());
  }
}

}  // namespace
