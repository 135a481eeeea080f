// The class factory of UiPlugin.
#pragma once

#include <unknwn.h>

#include <atomic>

namespace panelkit {

// COM class factory that starts with one reference, held by its creator, and deletes itself when
// Release brings the count to zero, so it must be created with new.
class UiPluginFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) override;

 private:
  std::atomic<ULONG> references_{1};
};

}  // namespace panelkit
