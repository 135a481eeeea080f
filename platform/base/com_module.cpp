/*
 * Loads a COM module by path and calls its exports by name, undoing the load whenever no object
 * comes of it.
 */
#include "base/com_module.h"

#include <winbase.h>

namespace qvx::base {

HRESULT GetClassObjectFromModule(LPCWSTR path, REFCLSID clsid, REFIID iid, void** object, HMODULE* module) {
  if (object == nullptr || module == nullptr) return E_POINTER;
  *object = nullptr;
  *module = nullptr;
  HMODULE loaded = LoadLibraryW(path);
  if (loaded == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(loaded, "DllGetClassObject"));
  const HRESULT result = getClassObject != nullptr ? getClassObject(clsid, iid, object) : CLASS_E_CLASSNOTAVAILABLE;
  // An export that reports success but leaves the object null counts as a failure too, and the
  // caller then gets E_UNEXPECTED instead of a success code.
  if (FAILED(result) || *object == nullptr) {
    *object = nullptr;
    FreeLibrary(loaded);
    return FAILED(result) ? result : E_UNEXPECTED;
  }
  *module = loaded;
  return result;
}

HRESULT CanUnloadModuleNow(HMODULE module) {
  auto canUnloadNow = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(module, "DllCanUnloadNow"));
  return canUnloadNow != nullptr && canUnloadNow() == S_OK ? S_OK : S_FALSE;
}

}  // namespace qvx::base
