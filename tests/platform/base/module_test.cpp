/*
 * Checks loading, finding and freeing shared libraries through the Windows calls, and getting a
 * class factory out of one. The program exports RecordModuleEvent, and each attach or detach
 * reported to it is added to moduleEvents, which the tests count and index to see when the module
 * was really loaded or unloaded. Each test has to free what it loads: a module left loaded would
 * give the next test no attach event.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <winbase.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/com_module.h"
#include "base/unicode.h"

namespace {

std::vector<std::pair<HINSTANCE, DWORD>> moduleEvents;

}  // namespace

// Stands outside the unnamed namespace, with C linkage and default visibility, so that a loaded
// library can find it in the program by its plain name.
extern "C" __attribute__((visibility("default"))) void RecordModuleEvent(HINSTANCE instance, DWORD reason) {
  moduleEvents.emplace_back(instance, reason);
}

namespace {

// Compared as a whole with what GetModuleFileNameW returns, so it has to be spelled as the loader
// reports it.
const std::u16string kModulePath = qvx::base::FromUtf8(BASE_TEST_MODULE);
// {5B0C2A31-7E4D-4C1A-9F3B-2D6E8A1C4F70}
constexpr CLSID kClassId = {0x5B0C2A31, 0x7E4D, 0x4C1A, {0x9F, 0x3B, 0x2D, 0x6E, 0x8A, 0x1C, 0x4F, 0x70}};

class ModuleTest : public testing::Test {
 protected:
  // The list is shared by the whole program and would otherwise still hold the events of the test
  // before.
  void SetUp() override { moduleEvents.clear(); }
};

TEST_F(ModuleTest, DllMainSeesTheFirstLoadAndTheLastFree) {
  HMODULE first = LoadLibraryW(kModulePath.c_str());
  ASSERT_NE(nullptr, first);
  // A second load returns the same handle and only adds a reference, so there is still one event.
  HMODULE second = LoadLibraryExW(kModulePath.c_str(), nullptr, 0);
  EXPECT_EQ(first, second);
  ASSERT_EQ(1u, moduleEvents.size());
  EXPECT_EQ(first, moduleEvents[0].first);
  EXPECT_EQ(static_cast<DWORD>(DLL_PROCESS_ATTACH), moduleEvents[0].second);

  // One reference is left, so nothing is detached until the next call. After that the handle is no
  // longer known and is refused.
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_EQ(1u, moduleEvents.size());
  EXPECT_TRUE(FreeLibrary(first));
  ASSERT_EQ(2u, moduleEvents.size());
  EXPECT_EQ(static_cast<DWORD>(DLL_PROCESS_DETACH), moduleEvents[1].second);
  EXPECT_FALSE(FreeLibrary(first));
  EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
}

TEST_F(ModuleTest, HandlesNamesAndExportsAgree) {
  HMODULE module = LoadLibraryW(kModulePath.c_str());
  ASSERT_NE(nullptr, module);
  // A loaded module is found by its bare file name as well as by its full path.
  EXPECT_EQ(module, GetModuleHandleW(u"libbase_test_module.so"));
  EXPECT_EQ(module, GetModuleHandleW(kModulePath.c_str()));
  auto ownHandle = reinterpret_cast<HMODULE (*)()>(GetProcAddress(module, "TestModuleHandle"));
  ASSERT_NE(nullptr, ownHandle);
  EXPECT_EQ(module, ownHandle());

  // Symbols of the module's dependencies are not its exports.
  SetLastError(0);
  EXPECT_EQ(nullptr, GetProcAddress(module, "LoadLibraryW"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PROC_NOT_FOUND), GetLastError());

  WCHAR path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  // The returned length leaves out the terminator, so it gives the exact path.
  EXPECT_EQ(kModulePath, std::u16string(path, length));
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ModuleTest, ProgramFileNameFollowsTheBufferRules) {
  // The system's own link to the running program supplies the expected path independently of the
  // call under test.
  const std::u16string program =
      qvx::base::FromUtf8(std::filesystem::read_symlink("/proc/self/exe").string());
  WCHAR path[MAX_PATH];
  ASSERT_EQ(program.size(), GetModuleFileNameW(nullptr, path, MAX_PATH));
  EXPECT_EQ(program, path);
  Dl_info self{};
  // The handle for a null name is the address at which the program itself is loaded, which dladdr
  // finds from one of its functions.
  ASSERT_NE(0, dladdr(reinterpret_cast<void*>(&RecordModuleEvent), &self));
  EXPECT_EQ(self.dli_fbase, static_cast<void*>(GetModuleHandleW(nullptr)));

  // Too small: cut, terminated, the capacity returned and the error set.
  WCHAR small[5] = {u'x', u'x', u'x', u'x', u'x'};
  SetLastError(0);
  EXPECT_EQ(5u, GetModuleFileNameW(nullptr, small, 5));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  // Five units hold four characters of the path and the terminator.
  EXPECT_EQ(program.substr(0, 4), small);
}

TEST_F(ModuleTest, MissingModulesAndArgumentsFail) {
  SetLastError(0);
  EXPECT_EQ(nullptr, LoadLibraryW(u"/nonexistent/module.so"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
  EXPECT_EQ(nullptr, LoadLibraryW(u""));
  EXPECT_EQ(nullptr, GetModuleHandleW(u"not-loaded.so"));
  EXPECT_TRUE(moduleEvents.empty());
}

TEST_F(ModuleTest, ClassObjectComesFromTheModuleAndKeepsItLoaded) {
  IClassFactory* factory = nullptr;
  HMODULE module = nullptr;
  ASSERT_EQ(S_OK, qvx::base::GetClassObjectFromModule(kModulePath.c_str(), kClassId, IID_IClassFactory,
                                                      reinterpret_cast<void**>(&factory), &module));
  ASSERT_NE(nullptr, factory);
  // The living factory keeps the module in use. Release it before freeing the module, because its
  // code lies there.
  EXPECT_EQ(S_FALSE, qvx::base::CanUnloadModuleNow(module));
  factory->Release();
  EXPECT_EQ(S_OK, qvx::base::CanUnloadModuleNow(module));
  EXPECT_TRUE(FreeLibrary(module));
  // The attach and detach of the first half take entries 0 and 1, so the failed attempt below is
  // found at 2 and 3.
  ASSERT_EQ(2u, moduleEvents.size());

  // A class the module does not serve: its own answer, and nothing stays loaded.
  const CLSID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
            qvx::base::GetClassObjectFromModule(kModulePath.c_str(), other, IID_IClassFactory,
                                                reinterpret_cast<void**>(&factory), &module));
  // factory still held the released pointer and module the freed handle, so these checks show that
  // a failed call clears both outputs.
  EXPECT_EQ(nullptr, factory);
  EXPECT_EQ(nullptr, module);
  // The failed attempt loaded and freed the module again: attach and detach once more.
  ASSERT_EQ(4u, moduleEvents.size());
  EXPECT_EQ(static_cast<DWORD>(DLL_PROCESS_ATTACH), moduleEvents[2].second);
  EXPECT_EQ(static_cast<DWORD>(DLL_PROCESS_DETACH), moduleEvents[3].second);
}

}  // namespace
