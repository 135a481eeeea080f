// The class factory that DllGetClassObject hands out for CLSID_OEMRENDER.
#pragma once

#include <unknwn.h>

#include <atomic>

class RenderClassFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) override;

 private:
  // The first reference belongs to whoever creates the factory. Release deletes the object at
  // zero, so it must come from new. The count is atomic because several threads may hold
  // references.
  std::atomic<ULONG> references_{1};
};
