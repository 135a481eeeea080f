// The module's exports: the class object, whether the module may be unloaded, and its
// process notifications.
#include <prcomoem.h>
#include <winbase.h>

#include <new>

#include "module_state.h"
#include "ui_plugin_factory.h"

DECLSPEC_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (ppv != nullptr) *ppv = nullptr;
  if (!(rclsid == CLSID_OEMUI)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) panelkit::UiPluginFactory();
  if (factory == nullptr) return E_OUTOFMEMORY;
  const HRESULT result = factory->QueryInterface(riid, ppv);
  factory->Release();
  return result;
}

DECLSPEC_EXPORT HRESULT DllCanUnloadNow() { return panelkit::ModuleInUse() ? S_FALSE : S_OK; }

DECLSPEC_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) panelkit::SetModuleInstance(instance);
  return TRUE;
}
