// The module's exports: the class object, whether the module may be unloaded, its process
// notifications and the manual-duplex prompt.
#include <prcomoem.h>
#include <qvx_com.h>
#include <winbase.h>

#include "activation_context.h"
#include "manual_duplex.h"
#include "module_state.h"
#include "ui_plugin.h"

DECLSPEC_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  return qvx::GetClassObject<panelkit::UiPlugin>(rclsid, CLSID_OEMUI, riid, ppv, panelkit::LockServer);
}

DECLSPEC_EXPORT HRESULT DllCanUnloadNow() { return panelkit::ModuleInUse() ? S_FALSE : S_OK; }

DECLSPEC_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) panelkit::SetModuleInstance(instance);
  if (reason == DLL_PROCESS_DETACH) panelkit::ReleaseActivationContext();
  return TRUE;
}

// Started by rundll32 as a process of its own (LaunchManualDuplexPrompt).
DECLSPEC_EXPORT INT_PTR WINAPI CreateManualDuplexDlg(HWND hwnd, HINSTANCE, LPSTR, int) {
  return panelkit::ShowManualDuplexPrompt(hwnd);
}
