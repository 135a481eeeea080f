// The library's two exports, through which the core driver creates the plug-in.
#include <prcomoem.h>
#include <qvx_com.h>

#include "module_counts.h"
#include "render_plugin.h"

DECLSPEC_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  return qvx::GetClassObject<jobscribe::RenderPlugin>(rclsid, CLSID_OEMRENDER, riid, ppv,
                                                  jobscribe::module_counts::LockServer);
}

DECLSPEC_EXPORT HRESULT DllCanUnloadNow() {
  using namespace jobscribe::module_counts;
  return objects > 0 || locks != 0 ? S_FALSE : S_OK;
}
