// Component modules for the rest of the platform: load one by path and get a class object from
// its DllGetClassObject; ask its DllCanUnloadNow. Internal to the platform.
#pragma once

#include <unknwn.h>

namespace qvx::base {

// Loads the module (LoadLibraryW: its DllMain sees the attach) and asks its DllGetClassObject
// for the class. On success *module holds the loaded module, which the caller frees with
// FreeLibrary after releasing every object it got; on failure nothing stays loaded.
// Results: the export's own result, or HRESULT_FROM_WIN32 of the loader's error, or
// CLASS_E_CLASSNOTAVAILABLE when the module has no DllGetClassObject.
HRESULT GetClassObjectFromModule(LPCWSTR path, REFCLSID clsid, REFIID iid, void** object, HMODULE* module);

// S_OK when the module's DllCanUnloadNow says it may go, S_FALSE when it says not yet or the
// module does not export it.
HRESULT CanUnloadModuleNow(HMODULE module);

}  // namespace qvx::base
