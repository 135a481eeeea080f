// The core driver's state for one printer device context: the device object its render plug-in
// sees, the job's device mode, the entry-point table with the plug-in's hooks, and the job stream.
#pragma once

#include <prcomoem.h>
#include <winddi.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "psdriver/core_ps.h"
#include "psdriver/devmode_layout.h"
#include "psdriver/plugin_host.h"
#include "psdriver/printer_features.h"
#include "psdriver/ps_job_setup.h"
#include "psdriver/ps_output.h"
#include "psdriver/ps_writer.h"

namespace qvx::psdriver {

struct PsDeviceConfig {
  std::u16string printerName;
  HANDLE hPrinter = nullptr;
  // The full device mode: public part, the core driver's part, the plug-in's section.
  DevmodeBuffer devmode;
  // Loads the render plug-in with the device's helper published to it; null for no plug-in.
  std::function<std::unique_ptr<RenderPlugin>(IUnknown* helper)> loadPlugin;
  std::shared_ptr<const PrinterFeatures> features;
  PsJobSetup setup;  // everything but the title, which the start of document brings
  // The spooler's job output, used when the plug-in does not take over writing.
  std::function<bool(const BYTE* bytes, DWORD size, DWORD* written)> spoolWrite;
};

class PsDevice {
 public:
  // Null when the plug-in refuses the device (its EnablePDEV fails).
  static std::unique_ptr<PsDevice> Enable(PsDeviceConfig config);
  ~PsDevice();
  PsDevice(const PsDevice&) = delete;
  PsDevice& operator=(const PsDevice&) = delete;

  static PsDevice* FromDevObj(PDEVOBJ devobj);
  static PsDevice* FromSurface(SURFOBJ* pso);

  // The entry points, through the table with the plug-in's hooks in it.
  BOOL StartDoc(LPWSTR docName, DWORD jobId);
  BOOL StartPage();
  BOOL SendPage();
  BOOL EndDoc(FLONG flags);
  ULONG Escape(ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);

  // The core driver's own behaviour behind the entry points.
  BOOL CoreStartDoc(LPWSTR docName, DWORD jobId);
  BOOL CoreStartPage();
  BOOL CoreSendPage();
  BOOL CoreEndDoc(FLONG flags);
  ULONG CoreEscape(ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);

  // Bytes into the job at the current point; false outside a document.
  bool WriteSpool(std::string_view bytes);

  const PrinterFeatures& Features() const { return *config_.features; }
  const PsJobSetup& Setup() const { return config_.setup; }
  DEVOBJ& DevObj() { return devobj_; }
  HANDLE Printer() const { return config_.hPrinter; }
  int PageCount() const { return writer_ ? writer_->PageCount() : 0; }

 private:
  explicit PsDevice(PsDeviceConfig config);
  bool EnablePlugin();
  IPrintOemPS2* Plugin() const { return plugin_ ? plugin_->get() : nullptr; }
  bool Inject(DWORD index);
  bool WriteBlock(const BYTE* bytes, DWORD size);
  template <typename Function>
  Function* Entry(ULONG index) const;

  PsDeviceConfig config_;
  std::unique_ptr<RenderPlugin> plugin_;
  DEVOBJ devobj_{};
  SURFOBJ surface_{};
  CorePs* core_ = nullptr;
  std::vector<DRVFN> coreFunctions_;  // the core driver's own table
  std::vector<DRVFN> table_;          // the table in use: the plug-in's hooks replace entries
  bool pluginEnabled_ = false;
  bool pluginDevice_ = false;
  bool pluginWrites_ = false;
  std::unique_ptr<PsOutput> output_;
  std::unique_ptr<PsWriter> writer_;
};

}  // namespace qvx::psdriver
