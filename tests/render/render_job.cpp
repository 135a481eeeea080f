/*
 * Loads the plug-in library at run time and drives it the way a print core would. A job builds its
 * device object, publishes a fake core, collects the two hooks and enables the device, and its
 * destructor undoes this in reverse order. Injected text is read back from the fake core, while
 * escapes and document starts enter through the hooks. The core stubs find their job through one
 * global pointer, so they record into the job constructed last.
 */
#include "render_job.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "devmode_defaults.h"

namespace {

struct Module {
  LPFNGETCLASSOBJECT getClassObject = nullptr;
  LPFNCANUNLOADNOW canUnloadNow = nullptr;
};

// The library is loaded on the first call and never closed, so the entry points stay valid for the
// whole run. If loading fails, both pointers stay null and the wrappers below return E_FAIL.
const Module& Jobscribe() {
  static const Module module = [] {
    Module loaded;
    void* handle = dlopen(JOBSCRIBE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return loaded;
    loaded.getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(handle, "DllGetClassObject"));
    loaded.canUnloadNow = reinterpret_cast<LPFNCANUNLOADNOW>(dlsym(handle, "DllCanUnloadNow"));
    return loaded;
  }();
  return module;
}

RenderJob* currentJob = nullptr;

ULONG APIENTRY CoreEscape(SURFOBJ*, ULONG iEsc, ULONG, PVOID, ULONG, PVOID) {
  currentJob->coreCalls.escapes.push_back(iEsc);
  return currentJob->coreCalls.escapeResult;
}

BOOL APIENTRY CoreStartDoc(SURFOBJ*, LPWSTR name, DWORD) {
  // A null name is recorded as "(none)", which keeps it apart from an empty one.
  currentJob->coreCalls.startDocs.emplace_back(name == nullptr ? u"(none)" : name);
  return currentJob->coreCalls.startDocResult;
}

template <typename Function>
PFN Entry(Function* function) {
  // Going through a plain function type avoids a direct cast between unrelated signatures.
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

}  // namespace

HRESULT GetJobscribeClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (Jobscribe().getClassObject == nullptr) return E_FAIL;
  return Jobscribe().getClassObject(rclsid, riid, ppv);
}

HRESULT CanUnloadJobscribe() { return Jobscribe().canUnloadNow == nullptr ? E_FAIL : Jobscribe().canUnloadNow(); }

IPrintOemPS2* CreateRenderPlugin() {
  IClassFactory* factory = nullptr;
  if (GetJobscribeClassObject(RENDER_CLASS, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK)
    return nullptr;
  IPrintOemPS2* plugin = nullptr;
  factory->CreateInstance(nullptr, IID_IPrintOemPS2, reinterpret_cast<void**>(&plugin));
  // The plug-in has its own reference count and outlives the factory.
  factory->Release();
  return plugin;
}

RenderJob::RenderJob() {
  currentJob = this;
  publicDm.dmSize = sizeof(DEVMODEW);
  publicDm.dmCopies = 1;
  publicDm.dmDuplex = DMDUP_SIMPLEX;
  SetDevmodeDefaults(&devmode);
  devobj.dwSize = sizeof devobj;
  devobj.hPrinter = reinterpret_cast<HANDLE>(0x5150);
  devobj.pPublicDM = &publicDm;
  devobj.pOEMDM = &devmode;
  // The hooks receive only a surface, and this pointer leads them to the device object.
  surface.dhpdev = reinterpret_cast<DHPDEV>(&devobj);
  coreTable_[0] = {INDEX_DrvEscape, Entry(&CoreEscape)};
  coreTable_[1] = {INDEX_DrvStartDoc, Entry(&CoreStartDoc)};

  plugin = CreateRenderPlugin();
  if (plugin == nullptr) {
    ADD_FAILURE() << "Jobscribe could not be loaded from " << JOBSCRIBE_PATH;
    return;
  }
  plugin->PublishDriverInterface(&core);
  DRVENABLEDATA hooks{};
  plugin->EnableDriver(DDI_DRIVER_VERSION_NT5_01, sizeof hooks, &hooks);
  for (ULONG i = 0; i < hooks.c; ++i) {
    const auto generic = reinterpret_cast<void (*)()>(hooks.pdrvfn[i].pfn);
    if (hooks.pdrvfn[i].iFunc == INDEX_DrvStartDoc) startDocHook = reinterpret_cast<PFN_DrvStartDoc>(generic);
    if (hooks.pdrvfn[i].iFunc == INDEX_DrvEscape) escapeHook = reinterpret_cast<PFN_DrvEscape>(generic);
  }
  // The table is a member, so it stays valid after the constructor returns.
  DRVENABLEDATA coreDriver{DDI_DRIVER_VERSION_NT5, 2, coreTable_};
  plugin->EnablePDEV(&devobj, const_cast<PWSTR>(u"Test Printer"), 0, nullptr, 0, nullptr, 0, nullptr, &coreDriver,
                     &devobj.pdevOEM);
}

RenderJob::~RenderJob() {
  if (plugin != nullptr) {
    plugin->DisablePDEV(&devobj);
    plugin->DisableDriver();
    plugin->Release();
  }
  currentJob = nullptr;
}

std::string RenderJob::Inject(DWORD index) {
  // Discards text left from earlier calls, so the return value belongs to this point alone.
  core.Take();
  // A non-zero start shows that the call really wrote its 0.
  DWORD result = 0xFFFF;
  EXPECT_EQ(plugin->Command(&devobj, index, nullptr, 0, &result), S_OK) << "index " << index;
  EXPECT_EQ(result, 0u) << "index " << index;
  return core.Take();
}

RenderJob::PageText RenderJob::InjectPage() {
  PageText page;
  // The points follow page order; later ones depend on the count and flags that earlier ones
  // change.
  page.pageNumber = Inject(PSINJECT_PAGENUMBER);
  page.beginSetup = Inject(PSINJECT_BEGINPAGESETUP);
  page.endSetup = Inject(PSINJECT_ENDPAGESETUP);
  page.showPage = Inject(PSINJECT_SHOWPAGE);
  page.trailer = Inject(PSINJECT_PAGETRAILER);
  return page;
}

ULONG RenderJob::Escape(ULONG code, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  return escapeHook(&surface, code, cjIn, pvIn, cjOut, pvOut);
}

BOOL RenderJob::StartDoc(const char16_t* name, DWORD jobId) {
  return startDocHook(&surface, const_cast<LPWSTR>(name), jobId);
}

std::vector<BYTE> RenderJob::RenderState() {
  // The 0xEE fill makes bytes the plug-in did not write stand out from real zeros.
  std::vector<BYTE> state(2632, 0xEE);
  EXPECT_EQ(Escape(0x10006, 0, nullptr, static_cast<ULONG>(state.size()), state.data()), 2632u);
  return state;
}
