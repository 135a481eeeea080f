// Jobscribe loaded and enabled the way the core driver does it, on one device context whose
// device modes, device object and own entry points the test controls.
#pragma once

#include <prcomoem.h>
#include <winddi.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_core.h"
#include "plugin_devmode.h"

// The module's exports; the module is loaded once per test process.
HRESULT GetJobscribeClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
HRESULT CanUnloadJobscribe();

// {6D6ABF26-9F38-11D1-882A-00C04FB961EC}
inline constexpr CLSID RENDER_CLASS = {0x6D6ABF26, 0x9F38, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};

// A plug-in object created through the factory, or nullptr.
IPrintOemPS2* CreateRenderPlugin();

// What reached the core driver's own entry points after the plug-in's hooks.
struct CoreCalls {
  std::vector<ULONG> escapes;
  std::vector<std::u16string> startDocs;
  ULONG escapeResult = 77;
  BOOL startDocResult = TRUE;
};

class RenderJob {
 public:
  RenderJob();
  ~RenderJob();
  RenderJob(const RenderJob&) = delete;
  RenderJob& operator=(const RenderJob&) = delete;

  FakeCore core;
  CoreCalls coreCalls;
  DEVMODEW publicDm{};
  PluginDevmode devmode{};
  DEVOBJ devobj{};
  SURFOBJ surface{};
  IPrintOemPS2* plugin = nullptr;
  PFN_DrvStartDoc startDocHook = nullptr;
  PFN_DrvEscape escapeHook = nullptr;

  // Runs the injection point and returns what the plug-in wrote there.
  std::string Inject(DWORD index);
  // Runs one page's injection points in the core driver's order and returns what each wrote.
  struct PageText {
    std::string pageNumber, beginSetup, endSetup, trailer, showPage;
  };
  PageText InjectPage();
  ULONG Escape(ULONG code, ULONG cjIn = 0, PVOID pvIn = nullptr, ULONG cjOut = 0, PVOID pvOut = nullptr);
  BOOL StartDoc(const char16_t* name, DWORD jobId);
  // The render-state payload (escape 0x10006).
  std::vector<BYTE> RenderState();
  template <typename T>
  T StateValue(size_t offset) {
    const std::vector<BYTE> state = RenderState();
    T value{};
    std::memcpy(&value, state.data() + offset, sizeof value);
    return value;
  }

 private:
  DRVFN coreTable_[2];
};

// Offsets of the render-state payload.
namespace state_offset {
inline constexpr size_t SIZE = 0, CORE_VERSION = 4, CORE_COUNT = 8, CORE_FUNCTIONS = 12, CORE = 16,
                        COVER_PAGE_MODE = 20, EVENT_PAGE_COUNT = 24, JOB_ID = 28, JOB_START_TIME = 32,
                        DOCUMENT_NAME = 48, USER_NAME = 560, DUPLEX_MODE_REQUEST = 2608, BLANK_PHASE = 2612,
                        AUX_VALUE = 2616, PAGE_COUNT = 2620, ERASE_ARMED = 2624, ERASE_PENDING = 2628;
}
