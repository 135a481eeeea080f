/*
 * Runs a PostScript device through whole jobs with a double in place of a render plug-in. Enable
 * builds a PsDevice whose features, device mode and spooler all live in memory, and the device in
 * turn enables FakePlugin, which supplies two hooks and keeps the core's function table. A call
 * such as StartDoc goes to the hook first and from there to the core entry. The job's bytes end up
 * in plugin.output or in spooled, depending on how the plug-in answers the output probe, and the
 * tests read those strings and the plug-in's counters.
 */
#include "psdriver/pdev.h"

#include <gtest/gtest.h>
#include <printoem.h>

#include <cstring>

#include "fake_features.h"
#include "psdriver/devmode_layout.h"

namespace {

using qvx::psdriver::CorePart;
using qvx::psdriver::DevmodeBuffer;
using qvx::psdriver::PsDevice;
using qvx::psdriver::PsDeviceConfig;

// Driver tables hold entries of every signature as PFN. The cast goes by way of void (*)(), which
// compilers accept as a neutral function type, and Core takes the same way back to the real
// signature before a call is made.
template <typename Function>
PFN AsEntry(Function* function) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

// A render plug-in double: hooks start of document and escapes as a render plug-in does, passes
// them on through the core table it was enabled with, writes at two injection points and may take
// over the job's output.
class FakePlugin final : public IPrintOemPS2 {
 public:
  // The answer to the output probe. A test that wants the spooler to get the bytes clears it
  // before Enable.
  bool takesOutput = true;
  // Holds a reference from PublishDriverInterface until DisableDriver gives it back.
  IPrintCorePS2* core = nullptr;
  // A copy of the core's table, so it does not depend on how long the caller keeps the one passed
  // to EnablePDEV.
  std::vector<DRVFN> coreFunctions;
  std::vector<DWORD> commands;
  std::u16string hookedName;
  std::string output;
  int enabledPdevs = 0, disabledPdevs = 0, disabledDrivers = 0, released = 0;
  void* pOEMDM = nullptr;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  // The double is a member of the fixture, so its lifetime is not counted: the result never falls
  // to 0, nothing is deleted, and the call is merely recorded.
  ULONG STDMETHODCALLTYPE Release() override { return ++released, 1; }
  HRESULT STDMETHODCALLTYPE GetInfo(DWORD, PVOID, DWORD, PDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DevMode(DWORD, POEM_DMPARAM) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnableDriver(DWORD, DWORD, PDRVENABLEDATA pded) override {
    // The table is a member because pdrvfn points at it after this call has returned.
    hooks_[0] = {INDEX_DrvStartDoc, AsEntry(&StartDocHook)};
    hooks_[1] = {INDEX_DrvEscape, AsEntry(&EscapeHook)};
    pded->c = 2;
    pded->pdrvfn = hooks_;
    pded->iDriverVersion = DDI_DRIVER_VERSION_NT5_01;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DisableDriver() override {
    ++disabledDrivers;
    // Clearing the pointer afterwards keeps a second call from giving the same reference back
    // twice.
    if (core != nullptr) core->Release();
    core = nullptr;
    return S_OK;
  }
  // Hands back the double itself as the plug-in's device data. The hooks are static functions
  // without an object, and Of finds this one again through that pointer.
  HRESULT STDMETHODCALLTYPE EnablePDEV(PDEVOBJ pdevobj, PWSTR, ULONG, HSURF*, ULONG, GDIINFO*, ULONG, DEVINFO*,
                                       DRVENABLEDATA* pded, PDEVOEM* pDevOem) override {
    ++enabledPdevs;
    coreFunctions.assign(pded->pdrvfn, pded->pdrvfn + pded->c);
    pOEMDM = pdevobj->pOEMDM;
    *pDevOem = this;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DisablePDEV(PDEVOBJ) override { return ++disabledPdevs, S_OK; }
  HRESULT STDMETHODCALLTYPE ResetPDEV(PDEVOBJ, PDEVOBJ) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* unknown) override {
    return unknown->QueryInterface(IID_IPrintCorePS2, reinterpret_cast<void**>(&core));
  }
  // Records every injection point and fills two of them. A result of 0 says the point was handled,
  // so the driver leaves out its own comment there; ERROR_NOT_SUPPORTED lets it stand. That is why
  // a job with this plug-in has "%%Page: plug-in" and no "%%Page: 1 1".
  HRESULT STDMETHODCALLTYPE Command(PDEVOBJ pdevobj, DWORD index, PVOID, DWORD, DWORD* result) override {
    commands.push_back(index);
    if (index != PSINJECT_BEGINSTREAM && index != PSINJECT_PAGENUMBER) {
      *result = ERROR_NOT_SUPPORTED;
      return S_OK;
    }
    std::string text = index == PSINJECT_BEGINSTREAM ? "<job start>\n" : "%%Page: plug-in\n";
    DWORD written = 0;
    // Writing through the core puts the text in order with the driver's own bytes. When the
    // plug-in has taken over the output, the same text comes back to it in WritePrinter.
    core->DrvWriteSpoolBuf(pdevobj, text.data(), static_cast<DWORD>(text.size()), &written);
    *result = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE WritePrinter(PDEVOBJ pdevobj, PVOID buffer, DWORD size, PDWORD written) override {
    // A call without a device is the probe: S_OK to an empty buffer takes over the job's output,
    // S_FALSE declines it. Calls with a device carry real bytes.
    if (pdevobj == nullptr) return buffer == nullptr && size == 0 && takesOutput ? S_OK : S_FALSE;
    output.append(static_cast<const char*>(buffer), size);
    *written = size;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPDEVAdjustment(PDEVOBJ, DWORD, PVOID, DWORD, BOOL*) override { return E_NOTIMPL; }

 private:
  // The surface leads to the DEVOBJ, and its pdevOEM is what EnablePDEV stored. The cast back from
  // an untyped pointer is right only because a FakePlugin pointer was put there.
  static FakePlugin& Of(SURFOBJ* pso) {
    return *static_cast<FakePlugin*>(reinterpret_cast<PDEVOBJ>(pso->dhpdev)->pdevOEM);
  }
  // Searches the saved core table by function index and gives null if there is no such entry. The
  // hooks call the result directly, so the core has to supply both entries; the first test checks
  // that it does.
  template <typename Function>
  Function* Core(ULONG index) {
    for (const DRVFN& entry : coreFunctions)
      if (entry.iFunc == index) return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(entry.pfn));
    return nullptr;
  }
  static BOOL APIENTRY StartDocHook(SURFOBJ* pso, LPWSTR name, DWORD jobId) {
    FakePlugin& self = Of(pso);
    self.hookedName = name;
    return self.Core<std::remove_pointer_t<PFN_DrvStartDoc>>(INDEX_DrvStartDoc)(pso, name, jobId);
  }
  static ULONG APIENTRY EscapeHook(SURFOBJ* pso, ULONG esc, ULONG cjIn, PVOID in, ULONG cjOut, PVOID out) {
    // Answered here without asking the core, so a test that gets 77 back knows the hook ran first.
    if (esc == 0x10005) return 77;
    return Of(pso).Core<std::remove_pointer_t<PFN_DrvEscape>>(INDEX_DrvEscape)(pso, esc, cjIn, in, cjOut, out);
  }

  DRVFN hooks_[2] = {};
};

// A full device mode: public part, the core part, one 64-byte plug-in section.
DevmodeBuffer TestDevmode() {
  // Aligning the offset may leave padding between the core part and the plug-in section. The first
  // test checks that the pointer the plug-in receives is a multiple of 8.
  const size_t sectionOffset = qvx::psdriver::AlignSection(sizeof(DEVMODEW) + sizeof(qvx::psdriver::CoreDevmode));
  DevmodeBuffer devmode(sectionOffset + 64);
  devmode.get()->dmSize = sizeof(DEVMODEW);
  // Everything behind the public part counts as driver data, padding included, so dmSize plus
  // dmDriverExtra is the size of the whole buffer.
  devmode.get()->dmDriverExtra = static_cast<WORD>(devmode.size() - sizeof(DEVMODEW));
  auto* core = reinterpret_cast<qvx::psdriver::CoreDevmode*>(reinterpret_cast<BYTE*>(devmode.get()) + sizeof(DEVMODEW));
  core->dwSize = sizeof(qvx::psdriver::CoreDevmode);
  core->dwSignature = qvx::psdriver::kCoreDevmodeSignature;
  core->dwVersion = qvx::psdriver::kCoreDevmodeVersion;
  auto* section = reinterpret_cast<OEM_DMEXTRAHEADER*>(reinterpret_cast<BYTE*>(devmode.get()) + sectionOffset);
  *section = {64, 0x51525658, 10};
  return devmode;
}

class DeviceTest : public ::testing::Test {
 protected:
  // Without a plug-in, loadPlugin stays unset and the device works with its own entries alone. The
  // device holds lambdas that point into this fixture, so it must not outlive the test body.
  std::unique_ptr<PsDevice> Enable(bool withPlugin = true) {
    auto features = std::make_shared<FakeFeatures>();
    // The options come first, then the selected one; the "4" is what GetOptions and
    // DrvGetDriverSetting have to return below.
    features->features["%PagePerSheet"] = {{"1", "2", "4", "Booklet"}, "4"};
    features->features["HasManualDuplex"] = {{"True", "False"}, "True"};
    features->attributes["NickName"] = "Test PS";
    PsDeviceConfig config;
    config.printerName = u"Test";
    config.devmode = TestDevmode();
    config.features = features;
    if (withPlugin)
      config.loadPlugin = [this](IUnknown* helper) {
        // The plug-in gets its core interface before it is wrapped, so core is set by the time a
        // hook or an injection point needs it.
        plugin.PublishDriverInterface(helper);
        return std::make_unique<qvx::psdriver::RenderPlugin>(nullptr, &plugin);
      };
    config.spoolWrite = [this](const BYTE* bytes, DWORD size, DWORD* written) {
      spooled.append(reinterpret_cast<const char*>(bytes), size);
      *written = size;
      return true;
    };
    return PsDevice::Enable(std::move(config));
  }

  FakePlugin plugin;
  std::string spooled;
};

TEST_F(DeviceTest, ThePluginsHooksRunFirstAndPassOnToTheCoreDriversOwnEntries) {
  auto device = Enable();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(plugin.enabledPdevs, 1);
  bool startDoc = false, escape = false;
  for (const DRVFN& entry : plugin.coreFunctions) {
    startDoc |= entry.iFunc == INDEX_DrvStartDoc;
    escape |= entry.iFunc == INDEX_DrvEscape;
  }
  EXPECT_TRUE(startDoc && escape);
  ASSERT_NE(plugin.pOEMDM, nullptr);
  EXPECT_EQ(static_cast<OEM_DMEXTRAHEADER*>(plugin.pOEMDM)->dwSignature, 0x51525658u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(plugin.pOEMDM) % 8, 0u);

  std::u16string name = u"Report";
  ASSERT_TRUE(device->StartDoc(name.data(), 7));
  EXPECT_EQ(plugin.hookedName, u"Report");
  EXPECT_EQ(device->Escape(0x10005, 0, nullptr, 0, nullptr), 77u);
  DWORD query = POSTSCRIPT_PASSTHROUGH;
  EXPECT_EQ(device->Escape(QUERYESCSUPPORT, sizeof query, &query, 0, nullptr), 1u);
  ASSERT_TRUE(device->StartPage());
  // The data begin with a 16-bit length, low byte first: 05 00 and five letters make 7 bytes in,
  // and 5 are reported as written. The literal is split to end the hex escape; in the next one the
  // b of "between" would otherwise be read as a hex digit.
  const char data[] = "\x05\x00" "hello";
  EXPECT_EQ(device->Escape(POSTSCRIPT_PASSTHROUGH, 7, const_cast<char*>(data), 0, nullptr), 5u);
  ASSERT_TRUE(device->SendPage());
  // Between pages the bytes belong to the document; after its end to nothing.
  const char between[] = "\x07\x00" "between";
  EXPECT_EQ(device->Escape(POSTSCRIPT_PASSTHROUGH, 9, const_cast<char*>(between), 0, nullptr), 7u);
  ASSERT_TRUE(device->EndDoc(0));
  EXPECT_EQ(device->Escape(POSTSCRIPT_PASSTHROUGH, 7, const_cast<char*>(data), 0, nullptr), 0u);

  // The plug-in took over the output: nothing reached the spooler.
  EXPECT_TRUE(spooled.empty());
  // With position 0, rfind matches only at the very start. The plug-in's text for the start of the
  // stream therefore comes even before the header line.
  EXPECT_EQ(plugin.output.rfind("<job start>\n%!PS-Adobe-3.0\n%%Title: Report\n", 0), 0u) << plugin.output;
  EXPECT_NE(plugin.output.find("%%Page: plug-in\n%%BeginPageSetup"), std::string::npos);
  EXPECT_EQ(plugin.output.find("%%Page: 1 1"), std::string::npos);
  EXPECT_NE(plugin.output.find("hello"), std::string::npos);
  EXPECT_LT(plugin.output.find("%%PageTrailer"), plugin.output.find("between"));
  EXPECT_LT(plugin.output.find("between"), plugin.output.find("%%Trailer"));

  // The closing calls come when the device is destroyed, so that is done by hand here, ahead of
  // the counters.
  device.reset();
  EXPECT_EQ(plugin.disabledPdevs, 1);
  EXPECT_EQ(plugin.disabledDrivers, 1);
  EXPECT_EQ(plugin.released, 1);
}

TEST_F(DeviceTest, APluginThatRefusesTheProbeLeavesTheOutputToTheSpooler) {
  // Refusing concerns the output alone. The injection points are still called, so "<job start>"
  // now turns up in the spooled bytes.
  plugin.takesOutput = false;
  auto device = Enable();
  ASSERT_NE(device, nullptr);
  std::u16string name = u"Spooled";
  ASSERT_TRUE(device->StartDoc(name.data(), 1));
  ASSERT_TRUE(device->EndDoc(0));
  EXPECT_TRUE(plugin.output.empty());
  EXPECT_EQ(spooled.rfind("<job start>\n%!PS-Adobe-3.0\n", 0), 0u);
}

TEST_F(DeviceTest, TheRenderHelperAnswersWithTheTwoCallSizeProtocol) {
  auto device = Enable();
  ASSERT_NE(device, nullptr);
  IPrintCorePS2* core = plugin.core;
  ASSERT_NE(core, nullptr);
  PDEVOBJ devobj = &device->DevObj();

  // The list of names ends with an empty string: the written zero closes the name and the
  // literal's own zero closes the list, 15 bytes in all.
  const char request[] = "%PagePerSheet\0";
  DWORD needed = 0;
  EXPECT_EQ(core->GetOptions(devobj, 0, request, sizeof request, nullptr, 0, &needed), E_OUTOFMEMORY);
  // Name and zero are 14 bytes, "4" and zero are 2, and the closing zero makes 17. The length is
  // given because the constructor would otherwise stop at the first zero, and the literal is split
  // because \04 would be one octal escape.
  const std::string expected("%PagePerSheet\0" "4\0", 17);
  ASSERT_EQ(needed, expected.size());
  // Filled with 0xff so that the zeros in the reply can only come from the call.
  std::string reply(needed, '\xff');
  EXPECT_EQ(core->GetOptions(devobj, 0, request, sizeof request, reply.data(), needed, &needed), S_OK);
  EXPECT_EQ(reply, expected);

  EXPECT_EQ(core->EnumOptions(devobj, 0, "HasManualDuplex", nullptr, 0, &needed), E_OUTOFMEMORY);
  EXPECT_GT(needed, 0u);
  // E_OUTOFMEMORY asks the caller to come back with a larger buffer, so an unknown feature has to
  // fail in another way.
  EXPECT_NE(core->EnumOptions(devobj, 0, "HasNothing", nullptr, 0, &needed), E_OUTOFMEMORY);

  DWORD type = 0;
  char nick[32] = {};
  EXPECT_EQ(core->GetGlobalAttribute(devobj, 0, "NickName", &type, reinterpret_cast<PBYTE>(nick), sizeof nick, &needed),
            S_OK);
  EXPECT_STREQ(nick, "Test PS");
  EXPECT_EQ(type, static_cast<DWORD>(kADT_ASCII));

  char option[8] = {};
  DWORD returned = 0;
  EXPECT_EQ(core->DrvGetDriverSetting(devobj, "%PagePerSheet", option, sizeof option, &needed, &returned), S_OK);
  EXPECT_STREQ(option, "4");

  // Outside a document there is no job to write into.
  DWORD written = 5;
  // The count starts at 5, which makes the 0 afterwards proof that a failing call resets it.
  EXPECT_EQ(core->DrvWriteSpoolBuf(devobj, const_cast<char*>("x"), 1, &written), E_FAIL);
  EXPECT_EQ(written, 0u);
}

TEST_F(DeviceTest, InjectedPostScriptReachesItsPoint) {
  auto device = Enable(false);
  ASSERT_NE(device, nullptr);
  std::u16string name = u"Doc";
  ASSERT_TRUE(device->StartDoc(name.data(), 1));
  // The escape is a PSINJECTDATA header with the PostScript directly behind it. Its first field is
  // the byte count of that text, 9 for "/x 1 def" and its line end. The header is copied in
  // because a string's buffer need not be aligned for the structure.
  std::string escape(sizeof(PSINJECTDATA), '\0');
  const PSINJECTDATA header{9, PSINJECT_BEGINSETUP, 0};
  std::memcpy(escape.data(), &header, sizeof header);
  escape += "/x 1 def\n";
  EXPECT_EQ(device->Escape(POSTSCRIPT_INJECTION, static_cast<ULONG>(escape.size()), escape.data(), 0, nullptr), 1u);
  // One byte short: the header promises 9 and only 8 follow, so the escape is refused with 0.
  EXPECT_EQ(device->Escape(POSTSCRIPT_INJECTION, static_cast<ULONG>(escape.size() - 1), escape.data(), 0, nullptr), 0u);
  ASSERT_TRUE(device->StartPage());
  ASSERT_TRUE(device->SendPage());
  ASSERT_TRUE(device->EndDoc(0));
  EXPECT_NE(spooled.find("%%BeginSetup\n/x 1 def\n"), std::string::npos) << spooled;
  EXPECT_NE(spooled.find("%%Page: 1 1\n"), std::string::npos);
}

}  // namespace
