// The module's exports: the class object, whether the module may be unloaded, and its
// process notifications.
#include <prcomoem.h>
#include <qvx_com.h>
#include <winbase.h>

#include "module_state.h"
#include "ui_plugin.h"

DECLSPEC_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  return qvx::GetClassObject<panelkit::UiPlugin>(rclsid, CLSID_OEMUI, riid, ppv, panelkit::LockServer);
}

DECLSPEC_EXPORT HRESULT DllCanUnloadNow() { return panelkit::ModuleInUse() ? S_FALSE : S_OK; }

DECLSPEC_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) panelkit::SetModuleInstance(instance);
  return TRUE;
}
