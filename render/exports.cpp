// The library's two exports, through which the core driver creates the plug-in.
#include <prcomoem.h>
#include <qvx_com.h>

#include "module_counts.h"
#include "render_plugin.h"

DECLSPEC_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  return qvx::GetClassObject<RenderPlugin>(rclsid, CLSID_OEMRENDER, riid, ppv, module_counts::LockServer);
}

DECLSPEC_EXPORT HRESULT DllCanUnloadNow() {
  return module_counts::objects > 0 || module_counts::locks != 0 ? S_FALSE : S_OK;
}
