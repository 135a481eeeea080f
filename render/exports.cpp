// The library's two exports, through which the core driver creates the plug-in.
#include <prcomoem.h>

#include <new>

#include "class_factory.h"
#include "module_counts.h"

DECLSPEC_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (!(rclsid == CLSID_OEMRENDER)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) RenderClassFactory;
  if (factory == nullptr) return E_OUTOFMEMORY;
  const HRESULT result = factory->QueryInterface(riid, ppv);
  factory->Release();
  return result;
}

DECLSPEC_EXPORT HRESULT DllCanUnloadNow() {
  return module_counts::objects > 0 || module_counts::locks != 0 ? S_FALSE : S_OK;
}
