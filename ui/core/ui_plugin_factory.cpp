/*
 * Implements the class factory through which COM clients get UiPlugin objects. CreateInstance
 * builds a plug-in, lets its QueryInterface hand out the requested interface and then gives up its
 * own reference.
 */
#include "ui_plugin_factory.h"

#include <new>

#include "module_state.h"
#include "ui_plugin.h"

namespace panelkit {

HRESULT STDMETHODCALLTYPE UiPluginFactory::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IClassFactory) {
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE UiPluginFactory::AddRef() { return ++references_; }

ULONG STDMETHODCALLTYPE UiPluginFactory::Release() {
  // The decrement's own result is kept, because the member may not be read again once the object
  // is deleted.
  const ULONG count = --references_;
  if (count == 0) delete this;
  return count;
}

HRESULT STDMETHODCALLTYPE UiPluginFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) {
  // Cleared before the checks, so a call refused by them leaves the caller a null pointer.
  if (ppv != nullptr) *ppv = nullptr;
  if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
  auto* plugin = new (std::nothrow) UiPlugin();
  if (plugin == nullptr) return E_OUTOFMEMORY;
  // The query adds the caller's reference; the release drops the creation's, so a failed query
  // destroys the object again.
  const HRESULT result = plugin->QueryInterface(riid, ppv);
  plugin->Release();
  return result;
}

HRESULT STDMETHODCALLTYPE UiPluginFactory::LockServer(BOOL fLock) {
  if (fLock) {
    LockModule();
  } else {
    UnlockModule();
  }
  return S_OK;
}

}  // namespace panelkit
