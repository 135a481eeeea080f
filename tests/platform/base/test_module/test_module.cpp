// A component module for the base tests: reports its DllMain calls to the test program and
// serves one class.
#include <objbase.h>
#include <winbase.h>

#include <atomic>

// Defined by the test program, which exports it.
extern "C" void RecordModuleEvent(HINSTANCE instance, DWORD reason);

namespace {

// {5B0C2A31-7E4D-4C1A-9F3B-2D6E8A1C4F70}
constexpr CLSID kClassId = {0x5B0C2A31, 0x7E4D, 0x4C1A, {0x9F, 0x3B, 0x2D, 0x6E, 0x8A, 0x1C, 0x4F, 0x70}};

std::atomic<long> liveFactories{0};

struct Factory final : IClassFactory {
  std::atomic<ULONG> refs{1};
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (riid != IID_IUnknown && riid != IID_IClassFactory) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    *ppv = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs;
    if (left == 0) {
      delete this;
      --liveFactories;
    }
    return left;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

}  // namespace

DECLSPEC_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  RecordModuleEvent(instance, reason);
  return TRUE;
}

DECLSPEC_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  *ppv = nullptr;
  if (rclsid != kClassId) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new Factory;
  ++liveFactories;
  const HRESULT result = factory->QueryInterface(riid, ppv);
  factory->Release();
  return result;
}

DECLSPEC_EXPORT HRESULT DllCanUnloadNow() { return liveFactories == 0 ? S_OK : S_FALSE; }

// The module's own handle as the platform reports it for one of its addresses.
DECLSPEC_EXPORT HMODULE TestModuleHandle() { return GetModuleHandleW(u"libbase_test_module.so"); }
