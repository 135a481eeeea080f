// Panelkit through its exports, as the core driver creates and drives it.
#include <gtest/gtest.h>
#include <winbase.h>

#include "installed_printer.h"
#include "plugin_devmode.h"
#include "prcomoem.h"
#include "psdriver/core_ui.h"

namespace {

// Each test loads the built module and reaches it through two exports found by name, so class
// lookup, creation and unloading go through the real DLL boundary. The plugin objects and server
// locks a test takes must be given back by that test, because TearDown only drops the library
// reference.
class PanelkitModule : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, which is why the tests call both function
  // pointers unchecked.
  void SetUp() override {
    const std::u16string path = psdriver_test::Wide(PANELKIT_PATH);
    module_ = LoadLibraryW(path.c_str());
    ASSERT_NE(module_, nullptr);
    getClassObject_ = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module_, "DllGetClassObject"));
    canUnloadNow_ = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(module_, "DllCanUnloadNow"));
    ASSERT_NE(getClassObject_, nullptr);
    ASSERT_NE(canUnloadNow_, nullptr);
  }
  void TearDown() override { FreeLibrary(module_); }

  // The caller owns the returned reference. The check is an EXPECT because gtest's ASSERT macros
  // return without a value and so do not compile in a function that has a result.
  IClassFactory* Factory() {
    void* factory = nullptr;
    EXPECT_EQ(getClassObject_(CLSID_OEMUI, IID_IClassFactory, &factory), S_OK);
    return static_cast<IClassFactory*>(factory);
  }
  // The factory is released before returning, so the plugin's own reference is the one thing the
  // caller has to give back.
  IPrintOemUI2* CreatePlugin() {
    IClassFactory* factory = Factory();
    void* plugin = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, &plugin), S_OK);
    factory->Release();
    return static_cast<IPrintOemUI2*>(plugin);
  }

  HMODULE module_ = nullptr;
  LPFNGETCLASSOBJECT getClassObject_ = nullptr;
  LPFNCANUNLOADNOW canUnloadNow_ = nullptr;
};

TEST_F(PanelkitModule, ClassObjectOnlyForItsClassAndInterfaces) {
  // The non-null start value shows that a refused request really clears the output pointer instead
  // of leaving it alone.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(getClassObject_(IID_IPrintOemUI2, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(getClassObject_(CLSID_OEMUI, IID_IPrintOemUI2, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(canUnloadNow_(), S_OK);
  EXPECT_EQ(getClassObject_(CLSID_OEMUI, IID_IUnknown, &object), S_OK);
  // A count of 0 on the first Release proves that the successful call handed out exactly one
  // reference.
  EXPECT_EQ(static_cast<IUnknown*>(object)->Release(), 0u);
}

TEST_F(PanelkitModule, CreateInstanceRefusesAggregationAndUnknownInterfaces) {
  IClassFactory* factory = Factory();
  void* plugin = reinterpret_cast<void*>(1);
  // Aggregation is requested by any non-null outer object, and the factory is simply one that is
  // at hand.
  EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_IPrintOemUI2, &plugin),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &plugin), E_NOINTERFACE);
  EXPECT_EQ(plugin, nullptr);
  // The factory is still held at this point, so S_OK also shows that a live factory does not keep
  // the module loaded. Plugin objects and server locks do, as the next test checks.
  EXPECT_EQ(canUnloadNow_(), S_OK);  // the failed query destroyed the object again
  EXPECT_EQ(factory->Release(), 0u);
}

TEST_F(PanelkitModule, UnloadWaitsForObjectsAndLocks) {
  IPrintOemUI2* plugin = CreatePlugin();
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  void* again = nullptr;
  // Asking for IUnknown must return the same pointer, as COM identity requires, and adds a second
  // reference. That is why the two releases below report 1 and then 0.
  EXPECT_EQ(plugin->QueryInterface(IID_IUnknown, &again), S_OK);
  EXPECT_EQ(again, static_cast<void*>(plugin));
  EXPECT_EQ(plugin->Release(), 1u);
  EXPECT_EQ(plugin->Release(), 0u);
  EXPECT_EQ(canUnloadNow_(), S_OK);

  IClassFactory* factory = Factory();
  // The lock is taken through one factory and undone through another, with the first already
  // destroyed in between. It passes only if the lock count belongs to the module and not to a
  // factory object.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(factory->Release(), 0u);
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  factory = Factory();
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory->Release();
  EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(PanelkitModule, GetInfo) {
  IPrintOemUI2* plugin = CreatePlugin();
  struct Case {
    DWORD mode;
    DWORD bufferSize;
    HRESULT result;
    DWORD needed;
    DWORD lastError;
    DWORD value;
  };
  // Rows with a known size report it in needed even on failure: a 2-byte buffer for the signature
  // gives E_FAIL and needed 4. Unknown modes leave needed at its 0x77 start value, while the
  // publisher query sets it to 0. No failing row may touch the buffer.
  for (const Case& c : {Case{OEMGI_GETSIGNATURE, 4, S_OK, 4, 0, DEVMODE_SIGNATURE},
                        Case{OEMGI_GETVERSION, 8, S_OK, 4, 0, 10},
                        Case{OEMGI_GETSIGNATURE, 2, E_FAIL, 4, ERROR_INSUFFICIENT_BUFFER, 0xEEEEEEEE},
                        Case{OEMGI_GETINTERFACEVERSION, 4, E_FAIL, 0x77, ERROR_INVALID_PARAMETER, 0xEEEEEEEE},
                        Case{OEMGI_GETPUBLISHERINFO, 4, E_FAIL, 0, ERROR_NOT_SUPPORTED, 0xEEEEEEEE},
                        Case{7, 4, E_FAIL, 0x77, ERROR_INVALID_PARAMETER, 0xEEEEEEEE}}) {
    SCOPED_TRACE(c.mode);
    DWORD buffer[2] = {0xEEEEEEEE, 0xEEEEEEEE};
    DWORD needed = 0x77;
    // The thread's last error outlives a call, so without this reset a failing row's code could
    // show up in a later row that expects 0.
    SetLastError(0);
    EXPECT_EQ(plugin->GetInfo(c.mode, buffer, c.bufferSize, &needed), c.result);
    EXPECT_EQ(needed, c.needed);
    EXPECT_EQ(GetLastError(), c.lastError);
    EXPECT_EQ(buffer[0], c.value);
  }
  DWORD value = 0;
  // The buffer is large enough here, so the missing size pointer alone causes the refusal.
  EXPECT_EQ(plugin->GetInfo(OEMGI_GETSIGNATURE, &value, 4, nullptr), E_FAIL);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  plugin->Release();
}

TEST_F(PanelkitModule, DecliningMethodsAndDevmodeSize) {
  IPrintOemUI2* plugin = CreatePlugin();
  EXPECT_EQ(plugin->DevQueryPrintEx(nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(plugin->UpgradePrinter(1, nullptr), E_NOTIMPL);
  EXPECT_EQ(plugin->HideStandardUI(1), E_NOTIMPL);
  EXPECT_EQ(plugin->QueryJobAttributes(nullptr, nullptr, 1, nullptr), E_NOTIMPL);
  OEM_DMPARAM param{};
  param.cbSize = sizeof(param);
  // The size query needs no devmode pointers: the answer comes back in cbBufSize.
  EXPECT_EQ(plugin->DevMode(OEMDM_SIZE, &param), S_OK);
  EXPECT_EQ(param.cbBufSize, DEVMODE_SIZE);
  EXPECT_EQ(plugin->DevMode(5, &param), E_FAIL);
  plugin->Release();
}

// A helper that is not the core driver's UI helper.
struct NotAHelper : IUnknown {
  // Clearing the output and refusing every interface keeps to the COM rules, so the plugin sees a
  // well-formed object that just lacks the helper interface.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are fixed because the object lives on the test's stack and must not delete itself.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

// The order matters. The wrong helper is first shown to fail, then the real one is accepted, and
// the wrong one then gets S_OK, which shows that the plugin does not reject a later helper once it
// holds one.
TEST_F(PanelkitModule, PublishDriverInterfaceKeepsTheFirstHelper) {
  IPrintOemUI2* plugin = CreatePlugin();
  NotAHelper wrong;
  EXPECT_EQ(plugin->PublishDriverInterface(&wrong), E_FAIL);
  EXPECT_EQ(plugin->PublishDriverInterface(qvx::psdriver::CoreUiHelper()), S_OK);
  EXPECT_EQ(plugin->PublishDriverInterface(&wrong), S_OK);
  plugin->Release();
}

}  // namespace
