/*
 * Runs one printer device context, from enabling the render plug-in to ending the job. StartDoc,
 * StartPage, SendPage, EndDoc and Escape look their function up in table_, where a plug-in's hook
 * may replace the core entry, and pass surface_, from which FromSurface finds the way back to the
 * device. The Core methods shown here do the driver's own part: CoreStartDoc creates output_ and
 * writer_, the page calls drive the writer, and CoreEndDoc drops both. Finished blocks come back
 * through WriteBlock, which hands them to the plug-in or the spooler. A null writer_ means that no
 * document is open, and the page and end calls then fail.
 */
#include "psdriver/pdev.h"

#include <printoem.h>

#include <type_traits>

#include "base/windows_1252.h"
#include "psdriver/render_entry_points.h"

namespace qvx::psdriver {
namespace {

std::u16string WideText(LPCWSTR text) {
  if (text == nullptr) return {};
  std::u16string result;
  while (*text != 0) result.push_back(*text++);
  return result;
}

}  // namespace

// devobj_ holds the address of this object and surface_ holds the address of devobj_, so the
// device must stay where it was created.
PsDevice::PsDevice(PsDeviceConfig config) : config_(std::move(config)) {
  devobj_.dwSize = sizeof(DEVOBJ);
  devobj_.hEngine = this;
  devobj_.hPrinter = config_.hPrinter;
  devobj_.pPublicDM = config_.devmode.get();
  // Both plug-in modules of the driver's entry share its section, the first one.
  if (devobj_.pPublicDM != nullptr) {
    const std::vector<PluginSection> sections = PluginSections(devobj_.pPublicDM);
    if (!sections.empty()) devobj_.pOEMDM = sections.front().header;
  }
  surface_.dhpdev = reinterpret_cast<DHPDEV>(&devobj_);
  core_ = new CorePs;
  coreFunctions_ = CoreFunctionTable();
  // Without a plug-in this copy of the core table stays in use as it is.
  table_ = coreFunctions_;
}

std::unique_ptr<PsDevice> PsDevice::Enable(PsDeviceConfig config) {
  std::unique_ptr<PsDevice> device(new PsDevice(std::move(config)));
  if (!device->EnablePlugin()) return nullptr;
  return device;
}

bool PsDevice::EnablePlugin() {
  if (!config_.loadPlugin) return true;
  // A driver whose render plug-in does not load cannot render its jobs as configured.
  plugin_ = config_.loadPlugin(core_);
  IPrintOemPS2* plugin = Plugin();
  if (plugin == nullptr) return false;
  // Zeroed, so that a plug-in which fills in nothing leaves a hook count of 0.
  DRVENABLEDATA hooks{0, 0, nullptr};
  plugin->EnableDriver(DDI_DRIVER_VERSION_NT5_01, sizeof hooks, &hooks);
  pluginEnabled_ = true;
  table_ = HookedTable(coreFunctions_, hooks);

  // The plug-in is given the core's own functions rather than table_, so a hook that calls on to
  // the core does not come back to itself.
  DRVENABLEDATA core{DDI_DRIVER_VERSION_NT5_01, static_cast<ULONG>(coreFunctions_.size()), coreFunctions_.data()};
  GDIINFO gdiInfo{};
  DEVINFO devInfo{};
  PDEVOEM pdevOem = nullptr;
  std::u16string name = config_.printerName;
  if (FAILED(plugin->EnablePDEV(&devobj_, name.data(), 0, nullptr, sizeof gdiInfo, &gdiInfo, sizeof devInfo,
                                &devInfo, &core, &pdevOem)))
    return false;
  devobj_.pdevOEM = pdevOem;
  // Set only after EnablePDEV has succeeded: on failure Enable destroys the device, and the
  // destructor then calls DisableDriver without DisablePDEV.
  pluginDevice_ = true;
  // A plug-in that accepts an empty write without a device takes over the job's output.
  pluginWrites_ = plugin->WritePrinter(nullptr, nullptr, 0, nullptr) == S_OK;
  return true;
}

PsDevice::~PsDevice() {
  if (IPrintOemPS2* plugin = Plugin()) {
    if (pluginDevice_) plugin->DisablePDEV(&devobj_);
    if (pluginEnabled_) plugin->DisableDriver();
  }
  // The plug-in goes before the core's reference is released, because the helper published to it
  // must outlive it.
  plugin_.reset();
  core_->Release();
}

PsDevice* PsDevice::FromDevObj(PDEVOBJ devobj) {
  // The size is checked before hEngine is read; a structure of the right size must still be one
  // that a PsDevice filled in.
  if (devobj == nullptr || devobj->dwSize != sizeof(DEVOBJ)) return nullptr;
  return static_cast<PsDevice*>(devobj->hEngine);
}

PsDevice* PsDevice::FromSurface(SURFOBJ* pso) {
  return pso == nullptr ? nullptr : FromDevObj(reinterpret_cast<PDEVOBJ>(pso->dhpdev));
}

template <typename Function>
Function* PsDevice::Entry(ULONG index) const {
  // The detour through void (*)() is the usual way to cast between unrelated function types
  // without a compiler warning. With no usable entry the callers return FALSE or 0.
  for (const DRVFN& entry : table_)
    if (entry.iFunc == index && entry.pfn != nullptr)
      return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(entry.pfn));
  return nullptr;
}

BOOL PsDevice::StartDoc(LPWSTR docName, DWORD jobId) {
  auto* entry = Entry<std::remove_pointer_t<PFN_DrvStartDoc>>(INDEX_DrvStartDoc);
  return entry != nullptr && entry(&surface_, docName, jobId);
}

BOOL PsDevice::StartPage() {
  auto* entry = Entry<std::remove_pointer_t<PFN_DrvStartPage>>(INDEX_DrvStartPage);
  return entry != nullptr && entry(&surface_);
}

BOOL PsDevice::SendPage() {
  auto* entry = Entry<std::remove_pointer_t<PFN_DrvSendPage>>(INDEX_DrvSendPage);
  return entry != nullptr && entry(&surface_);
}

BOOL PsDevice::EndDoc(FLONG flags) {
  auto* entry = Entry<std::remove_pointer_t<PFN_DrvEndDoc>>(INDEX_DrvEndDoc);
  return entry != nullptr && entry(&surface_, flags);
}

ULONG PsDevice::Escape(ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  auto* entry = Entry<std::remove_pointer_t<PFN_DrvEscape>>(INDEX_DrvEscape);
  return entry == nullptr ? 0 : entry(&surface_, iEsc, cjIn, pvIn, cjOut, pvOut);
}

BOOL PsDevice::CoreStartDoc(LPWSTR docName, DWORD /*jobId*/) {
  // A second start while a document is open succeeds and keeps the running writer, with its first
  // title.
  if (writer_ != nullptr) return TRUE;
  PsJobSetup setup = config_.setup;
  setup.title = base::ToAnsi(WideText(docName));
  output_ = std::make_unique<PsOutput>([this](const BYTE* bytes, DWORD size) { return WriteBlock(bytes, size); });
  writer_ = std::make_unique<PsWriter>(std::move(setup), [this](DWORD index) { return Inject(index); }, *output_);
  return TRUE;
}

BOOL PsDevice::CoreStartPage() {
  if (writer_ == nullptr) return FALSE;
  writer_->BeginPage();
  return TRUE;
}

BOOL PsDevice::CoreSendPage() {
  if (writer_ == nullptr) return FALSE;
  writer_->EndPage();
  return writer_->Ok();
}

BOOL PsDevice::CoreEndDoc(FLONG flags) {
  if (writer_ == nullptr) return FALSE;
  // An aborted job stops where it is: the spooler drops what it already has.
  if ((flags & ED_ABORTDOC) == 0) writer_->EndDocument();
  const bool ok = writer_->Ok();
  // The writer was given *output_, so it has to go first.
  writer_.reset();
  output_.reset();
  return ok;
}

bool PsDevice::Inject(DWORD index) {
  if (Plugin() == nullptr) return false;
  DWORD result = 0;
  // The plug-in counts as having handled the injection point only if the call succeeds and its own
  // result code is 0.
  return SUCCEEDED(Plugin()->Command(&devobj_, index, nullptr, 0, &result)) && result == 0;
}

bool PsDevice::WriteBlock(const BYTE* bytes, DWORD size) {
  DWORD written = 0;
  if (pluginWrites_)
    return Plugin()->WritePrinter(&devobj_, const_cast<BYTE*>(bytes), size, &written) == S_OK;
  // A short write is a failure: 4096 bytes offered and 4000 taken gives false.
  return config_.spoolWrite && config_.spoolWrite(bytes, size, &written) && written == size;
}

bool PsDevice::WriteSpool(std::string_view bytes) {
  if (writer_ == nullptr) return false;
  writer_->Write(bytes);
  return true;
}

}  // namespace qvx::psdriver
