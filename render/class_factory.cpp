/*
 * Creates RenderPlugin objects for COM clients and counts references to the factory itself. Server
 * locks go to a count shared by the whole module, not to this object.
 */
#include "class_factory.h"

#include <new>

#include "module_counts.h"
#include "render_plugin.h"

HRESULT RenderClassFactory::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IClassFactory) {
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG RenderClassFactory::AddRef() { return ++references_; }

ULONG RenderClassFactory::Release() {
  // The new count is kept in a local because the member no longer exists after the delete.
  const ULONG remaining = --references_;
  if (remaining == 0) delete this;
  return remaining;
}

HRESULT RenderClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) {
  if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
  auto* plugin = new (std::nothrow) RenderPlugin;
  if (plugin == nullptr) return E_OUTOFMEMORY;
  // The caller's reference is the one QueryInterface adds; a refused interface frees the object.
  const HRESULT result = plugin->QueryInterface(riid, ppv);
  plugin->Release();
  return result;
}

// Each TRUE must be matched by one FALSE, or the module's lock count never returns to where it
// was.
HRESULT RenderClassFactory::LockServer(BOOL fLock) {
  if (fLock)
    ++module_counts::locks;
  else
    --module_counts::locks;
  return S_OK;
}
