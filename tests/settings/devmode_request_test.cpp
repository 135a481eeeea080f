/*
 * Exercises the device-mode requests through HandleDevModeRequest and the copying step through
 * ConvertDevmode. A convert lays a matching input over an output that already holds the signature,
 * limited by the size the input declares and by the record size, and puts the current header on
 * the result. A merge copies too, then applies the range rules. Inputs carry a byte pattern and
 * requests carry marker values, so the tests can tell copied, defaulted and untouched data apart.
 */
#include <gtest/gtest.h>
#include <winbase.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "devmode_request.h"
#include "record_fixture.h"

namespace {

constexpr size_t kHeaderSize = sizeof(OEM_DMEXTRAHEADER);

// An input section of exactly `length` bytes (so a read past it shows under the sanitizers), with
// a pattern that differs from every default, and the given header.
std::vector<unsigned char> InputSection(size_t length, DWORD declaredSize, DWORD signature) {
  // A declared length of 0 still gets the header's 12 bytes, because the header is copied in
  // below.
  std::vector<unsigned char> bytes(std::max(length, kHeaderSize));
  // The cast wraps at 256: byte 12 becomes 87, and byte 37 becomes 262 - 256 = 6.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
  // Version 3 is not the current one, so a header copied from the input would fail
  // ExpectCurrentHeader.
  const OEM_DMEXTRAHEADER header{declaredSize, signature, 3};
  std::memcpy(bytes.data(), &header, sizeof(header));
  return bytes;
}

// The pointer may cover far less than a whole PluginDevmode, so only the declared bytes may be
// read through it. It is valid only while the vector lives unchanged.
const PluginDevmode* AsSection(const std::vector<unsigned char>& bytes) {
  return reinterpret_cast<const PluginDevmode*>(bytes.data());
}

// The result borrows both sections, so they must outlive the request. The const_cast is there
// because the platform struct has no const input pointer.
OEM_DMPARAM Request(const void* in, PluginDevmode* out) {
  OEM_DMPARAM param{};
  param.cbSize = sizeof(param);
  param.pOEMDMIn = const_cast<void*>(in);
  param.pOEMDMOut = out;
  // A marker different from 7648, so a written size can be told from an untouched one.
  param.cbBufSize = 0xABCD;
  return param;
}

void ExpectCurrentHeader(const PluginDevmode& d) {
  EXPECT_EQ(d.dwSize, DEVMODE_SIZE);
  EXPECT_EQ(d.dwSignature, DEVMODE_SIGNATURE);
  EXPECT_EQ(d.dwVersion, DEVMODE_VERSION);
}

// Both sections are null: asking for the size must work before any buffer exists.
TEST(DevModeRequest, SizeRequestReportsTheRecordSize) {
  OEM_DMPARAM param = Request(nullptr, nullptr);
  EXPECT_EQ(HandleDevModeRequest(OEMDM_SIZE, &param), S_OK);
  EXPECT_EQ(param.cbBufSize, 7648u);
}

TEST(DevModeRequest, DefaultRequestFillsTheSection) {
  PluginDevmode out;
  std::memset(&out, 0, sizeof(out));
  OEM_DMPARAM param = Request(nullptr, &out);
  EXPECT_EQ(HandleDevModeRequest(OEMDM_DEFAULT, &param), S_OK);
  const PluginDevmode wanted = DefaultedRecord();
  EXPECT_EQ(std::memcmp(&out, &wanted, sizeof(out)), 0);
}

TEST(DevModeRequest, UnknownCodesFailAndTouchNothing) {
  // The platform's codes run from 1 to 4, so 0 and 5 are the nearest values outside them.
  for (DWORD mode : {0u, 5u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(mode);
    const std::vector<unsigned char> in = InputSection(DEVMODE_SIZE, DEVMODE_SIZE, DEVMODE_SIGNATURE);
    const std::vector<unsigned char> inBefore = in;
    PluginDevmode out = DefaultedRecord();
    // Validation would turn 9 into Printer, so the byte comparison below also shows that no range
    // rule ran.
    out.outputOption = OutputOption{9};
    const PluginDevmode outBefore = out;
    OEM_DMPARAM param = Request(in.data(), &out);
    // Cleared first, so the 87 (ERROR_INVALID_PARAMETER) read later must come from this call.
    SetLastError(0);
    EXPECT_EQ(HandleDevModeRequest(mode, &param), static_cast<HRESULT>(0x80004005));
    EXPECT_EQ(GetLastError(), 87u);
    EXPECT_EQ(param.cbBufSize, 0xABCDu);
    EXPECT_EQ(in, inBefore);
    EXPECT_EQ(std::memcmp(&out, &outBefore, sizeof(out)), 0);
  }
}

TEST(DevModeRequest, NullParamFailsForEveryCode) {
  for (DWORD mode : {OEMDM_SIZE, OEMDM_DEFAULT, OEMDM_CONVERT, OEMDM_MERGE}) {
    SetLastError(0);
    EXPECT_EQ(HandleDevModeRequest(mode, nullptr), E_FAIL);
    EXPECT_EQ(GetLastError(), 87u);
  }
}

TEST(DevModeRequest, MissingSectionsMakeTheirStepDoNothing) {
  const std::vector<unsigned char> in = InputSection(DEVMODE_SIZE, DEVMODE_SIZE, DEVMODE_SIGNATURE);
  for (DWORD mode : {OEMDM_DEFAULT, OEMDM_CONVERT, OEMDM_MERGE}) {
    OEM_DMPARAM param = Request(in.data(), nullptr);
    EXPECT_EQ(HandleDevModeRequest(mode, &param), S_OK) << mode;
  }

  // One value is legal but not the default, the other is out of range. Both surviving the convert
  // shows that neither defaults nor validation ran; the merge after it may change only the second.
  PluginDevmode out = DefaultedRecord();
  out.rotate180 = 1;
  out.outputOption = OutputOption{9};
  OEM_DMPARAM convert = Request(nullptr, &out);
  EXPECT_EQ(HandleDevModeRequest(OEMDM_CONVERT, &convert), S_OK);
  EXPECT_EQ(out.outputOption, OutputOption{9});
  EXPECT_EQ(out.rotate180, 1);

  // A merge without input still validates what out holds, and replaces nothing else.
  OEM_DMPARAM merge = Request(nullptr, &out);
  EXPECT_EQ(HandleDevModeRequest(OEMDM_MERGE, &merge), S_OK);
  EXPECT_EQ(out.outputOption, OutputOption::Printer);
  EXPECT_EQ(out.rotate180, 1);
}

// How many bytes of a matching input a convert takes, by the size the input declares.
TEST(ConvertDevmode, TakesTheDeclaredBytesUpToTheRecordSize) {
  // Declaring 7000 takes 7000 bytes and leaves the last 648 at their defaults; declaring 9000 is
  // cut to 7648.
  const struct {
    DWORD declared;
    size_t taken;
  } cases[] = {{0, 0}, {12, 12}, {7000, 7000}, {7648, 7648}, {9000, 7648}};
  const PluginDevmode defaults = DefaultedRecord();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.declared);
    const std::vector<unsigned char> in = InputSection(c.declared, c.declared, DEVMODE_SIGNATURE);
    PluginDevmode out = DefaultedRecord();
    ASSERT_TRUE(ConvertDevmode(AsSection(in), &out));
    ExpectCurrentHeader(out);
    // The header is rewritten rather than copied, so the comparison starts behind it. With 0
    // declared this gives 12: the first range is empty and everything from byte 12 on must be
    // default.
    const size_t taken = std::max(c.taken, kHeaderSize);
    EXPECT_TRUE(SameBytes(&out, in.data(), kHeaderSize, taken)) << "input bytes";
    EXPECT_TRUE(SameBytes(&out, &defaults, taken, DEVMODE_SIZE)) << "defaults behind the input";
  }
}

TEST(ConvertDevmode, ForeignOrUnpreparedSectionsYieldDefaults) {
  const PluginDevmode defaults = DefaultedRecord();
  const struct {
    const char* what;
    DWORD inSignature;
    bool outPrepared;
  } cases[] = {
      {"input of another plug-in", 0x41424344, true},
      {"output not yet holding the signature", DEVMODE_SIGNATURE, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<unsigned char> in = InputSection(DEVMODE_SIZE, DEVMODE_SIZE, c.inSignature);
    PluginDevmode out;
    std::memset(&out, 0, sizeof(out));
    // Without this call the zeroed output has no signature. The input is then ignored even though
    // it matches, so a convert depends on the output being prepared first.
    if (c.outPrepared) SetDevmodeDefaults(&out);
    ASSERT_TRUE(ConvertDevmode(AsSection(in), &out));
    EXPECT_EQ(std::memcmp(&out, &defaults, sizeof(out)), 0);
  }
}

TEST(ConvertDevmode, NullPointersWriteNothing) {
  const std::vector<unsigned char> in = InputSection(DEVMODE_SIZE, DEVMODE_SIZE, DEVMODE_SIGNATURE);
  PluginDevmode out = DefaultedRecord();
  // 7 is neither the default nor a legal flag, so running defaults or validation would change it.
  out.rotate180 = 7;
  EXPECT_FALSE(ConvertDevmode(nullptr, &out));
  EXPECT_EQ(out.rotate180, 7);
  EXPECT_FALSE(ConvertDevmode(AsSection(in), nullptr));
}

// A convert keeps the input's values as they stand; only a merge applies the range rules.
TEST(DevModeRequest, MergeValidatesWhatConvertCopies) {
  // Two values out of range, an old version and one legal text. The text must survive the merge,
  // which shows that the merge copied the input and did not just fall back to defaults.
  PluginDevmode source = DefaultedRecord();
  source.outputOption = OutputOption{9};
  source.pageSizePolicy = 8;
  source.dwVersion = 4;
  source.holdUserName[0] = u'u';

  PluginDevmode converted = DefaultedRecord();
  OEM_DMPARAM convert = Request(&source, &converted);
  ASSERT_EQ(HandleDevModeRequest(OEMDM_CONVERT, &convert), S_OK);
  EXPECT_EQ(converted.outputOption, OutputOption{9});
  EXPECT_EQ(converted.pageSizePolicy, 8);
  EXPECT_EQ(converted.dwVersion, 10u);

  PluginDevmode merged = DefaultedRecord();
  OEM_DMPARAM merge = Request(&source, &merged);
  ASSERT_EQ(HandleDevModeRequest(OEMDM_MERGE, &merge), S_OK);
  EXPECT_EQ(merged.outputOption, OutputOption::Printer);
  // The fallback is this field's default, 2, not zero and not the nearest legal value, 7.
  EXPECT_EQ(merged.pageSizePolicy, 2);
  EXPECT_EQ(merged.holdUserName[0], u'u');
}

}  // namespace
