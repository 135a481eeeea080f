// Drives the render plug-in's escape hook, on a device context set up as the core driver sets it
// up, with arbitrary escape codes, sizes and buffers, interleaved with injection points so that
// records changed through the escapes are also rendered. Every buffer is allocated on its own at
// exactly its size, so the address sanitizer reports any access outside it.
//
// Input: a sequence of calls. Each call is a selector byte, then two little-endian 16-bit sizes
// (input and output), then the input buffer's bytes. The selector's low bits pick the code from a
// table of the interesting ones, or take the next four bytes as a raw code; bit 6 passes a null
// input buffer, bit 7 a null output buffer. Selector 0xFF runs an injection point (next byte).
#include <prcomoem.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "devmode_defaults.h"
#include "plugin_devmode.h"

extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);

namespace {

// {6D6ABF26-9F38-11D1-882A-00C04FB961EC}
constexpr CLSID RENDER_CLASS = {0x6D6ABF26, 0x9F38, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};

constexpr ULONG CODES[] = {
    0x10001, 0x10002, 0x10003, 0x10004, 0x10005, 0x10006, 0x10008, 0x10009, 0x1000A, 0x1000B, 0x1000C,
    0x1000D, 0x10010, 0x10018, 0x10019, 0x10020, 0x10021, 0x10022, 0x10023, 0x10024, 0x1000E, 0x10017,
    8,       37,      4115,    4117,    4118,    0x10007, 0x10025,
};
constexpr DWORD INJECTIONS[] = {1, 2, 11, 16, 19, 100, 101, 102, 103, 105, 12};

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return size_ == 0; }
  uint8_t Byte() { return size_ == 0 ? 0 : (--size_, *data_++); }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  uint32_t Dword() { return Word() | (static_cast<uint32_t>(Word()) << 16); }
  void Fill(uint8_t* out, size_t size) {
    const size_t taken = std::min(size, size_);
    if (taken != 0) std::memcpy(out, data_, taken);
    std::memset(out + taken, 0, size - taken);
    data_ += taken;
    size_ -= taken;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

// A core driver that swallows the job stream and answers its option queries from the input.
class Core final : public IPrintCorePS2 {
 public:
  std::string pagesPerSheet = "2";
  bool manualDuplex = true;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    *ppv = riid == IID_IPrintCorePS2 || riid == IID_IUnknown ? this : nullptr;
    return *ppv != nullptr ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(PVOID, PCSTR, PVOID, DWORD, PDWORD, PDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DrvWriteSpoolBuf(PDEVOBJ, PVOID buffer, DWORD size, DWORD* written) override {
    // Touch every byte, so a write from outside its buffer is seen.
    volatile uint8_t sum = 0;
    for (DWORD i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + static_cast<const uint8_t*>(buffer)[i]);
    *written = size;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetGlobalAttribute(PDEVOBJ, DWORD, PCSTR, PDWORD, PBYTE, DWORD, PDWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetFeatureAttribute(PDEVOBJ, DWORD, PCSTR, PCSTR, PDWORD, PBYTE, DWORD, PDWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetOptionAttribute(PDEVOBJ, DWORD, PCSTR, PCSTR, PCSTR, PDWORD, PBYTE, DWORD,
                                               PDWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE EnumFeatures(PDEVOBJ, DWORD, PSTR, DWORD, PDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumOptions(PDEVOBJ, DWORD, PCSTR keyword, PSTR, DWORD, PDWORD needed) override {
    if (!manualDuplex && std::strcmp(keyword, "HasManualDuplex") == 0) return E_INVALIDARG;
    *needed = 6;
    return E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE GetOptions(PDEVOBJ, DWORD, PCSTR request, DWORD cbIn, PSTR buffer, DWORD size,
                                       PDWORD needed) override {
    std::string reply(request, strnlen(request, cbIn));
    reply.push_back('\0');
    reply += pagesPerSheet;
    reply.append(2, '\0');
    *needed = static_cast<DWORD>(reply.size());
    if (buffer == nullptr || size < reply.size()) return E_OUTOFMEMORY;
    std::memcpy(buffer, reply.data(), reply.size());
    return S_OK;
  }
};

ULONG APIENTRY CoreEscape(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) { return 1; }
BOOL APIENTRY CoreStartDoc(SURFOBJ*, LPWSTR, DWORD) { return TRUE; }

template <typename Function>
PFN Entry(Function* function) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input(data, size);
  Core core;
  const uint8_t setup = input.Byte();
  core.manualDuplex = (setup & 1) != 0;
  const char* const PAGES_PER_SHEET[] = {"1", "2", "4", "6", "9", "16", "Booklet", "booklet"};
  core.pagesPerSheet = PAGES_PER_SHEET[(setup >> 1) & 7];

  // Both device modes at exactly the sizes the core driver allocates.
  auto publicDm = std::make_unique<DEVMODEW>();
  publicDm->dmSize = sizeof(DEVMODEW);
  publicDm->dmDuplex = (setup & 0x10) != 0 ? DMDUP_VERTICAL : DMDUP_SIMPLEX;
  auto devmode = std::make_unique<PluginDevmode>();
  SetDevmodeDefaults(devmode.get());
  devmode->blockPostScriptEscapes = (setup >> 5) & 1;
  devmode->outputOption = static_cast<OutputOption>((setup >> 6) == 3 ? 3 : (setup >> 6) + 4);

  IClassFactory* factory = nullptr;
  if (DllGetClassObject(RENDER_CLASS, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK) std::abort();
  IPrintOemPS2* plugin = nullptr;
  factory->CreateInstance(nullptr, IID_IPrintOemPS2, reinterpret_cast<void**>(&plugin));
  factory->Release();
  plugin->PublishDriverInterface(&core);
  DRVENABLEDATA hooks{};
  plugin->EnableDriver(DDI_DRIVER_VERSION_NT5_01, sizeof hooks, &hooks);
  PFN_DrvEscape escape = nullptr;
  PFN_DrvStartDoc startDoc = nullptr;
  for (ULONG i = 0; i < hooks.c; ++i) {
    const auto generic = reinterpret_cast<void (*)()>(hooks.pdrvfn[i].pfn);
    if (hooks.pdrvfn[i].iFunc == INDEX_DrvEscape) escape = reinterpret_cast<PFN_DrvEscape>(generic);
    if (hooks.pdrvfn[i].iFunc == INDEX_DrvStartDoc) startDoc = reinterpret_cast<PFN_DrvStartDoc>(generic);
  }

  DEVOBJ devobj{};
  devobj.dwSize = sizeof devobj;
  devobj.hPrinter = reinterpret_cast<HANDLE>(1);
  devobj.pPublicDM = publicDm.get();
  devobj.pOEMDM = devmode.get();
  DRVFN coreTable[] = {{INDEX_DrvEscape, Entry(&CoreEscape)}, {INDEX_DrvStartDoc, Entry(&CoreStartDoc)}};
  DRVENABLEDATA coreDriver{DDI_DRIVER_VERSION_NT5, 2, coreTable};
  plugin->EnablePDEV(&devobj, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, &coreDriver, &devobj.pdevOEM);
  SURFOBJ surface{};
  surface.dhpdev = reinterpret_cast<DHPDEV>(&devobj);
  startDoc(&surface, const_cast<LPWSTR>(u"fuzz"), 1);

  while (!input.Empty()) {
    const uint8_t selector = input.Byte();
    if (selector == 0xFF) {
      DWORD result = 0;
      plugin->Command(&devobj, INJECTIONS[input.Byte() % std::size(INJECTIONS)], nullptr, 0, &result);
      continue;
    }
    const uint8_t pick = selector & 0x3F;
    const ULONG code = pick < std::size(CODES) ? CODES[pick] : input.Dword();
    const ULONG cjIn = input.Word();
    const ULONG cjOut = input.Word();
    const std::unique_ptr<uint8_t[]> in(cjIn == 0 ? nullptr : new uint8_t[cjIn]);
    const std::unique_ptr<uint8_t[]> out(cjOut == 0 ? nullptr : new uint8_t[cjOut]);
    if (in) input.Fill(in.get(), cjIn);
    if (out) std::memset(out.get(), 0xA5, cjOut);
    escape(&surface, code, cjIn, (selector & 0x40) != 0 ? nullptr : in.get(), cjOut,
           (selector & 0x80) != 0 ? nullptr : out.get());
  }

  plugin->DisablePDEV(&devobj);
  plugin->DisableDriver();
  plugin->Release();
  return 0;
}
