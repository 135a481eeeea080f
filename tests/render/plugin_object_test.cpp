// The library entry points, the class factory and the plug-in object's own methods.
#include <gtest/gtest.h>
#include <winbase.h>

#include "render_job.h"

namespace {

// {00000000-0000-0000-0000-000000000001}
constexpr GUID OTHER_GUID = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};

TEST(RenderModule, RefusesOtherClassesAndCreatesNothing) {
  // A value that is neither null nor a real object, so the test never starts from a pointer that
  // looks like a valid result.
  void* object = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(GetJobscribeClassObject(OTHER_GUID, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
  // S_OK means the refused request left no live object and no lock behind.
  EXPECT_EQ(CanUnloadJobscribe(), S_OK);
}

TEST(RenderModule, FactoryAnswersOnlyItsInterfaces) {
  void* object = reinterpret_cast<void*>(0x1);
  // The class is right but the interface belongs to the plug-in object, which only CreateInstance
  // hands out, so the factory has to refuse it.
  EXPECT_EQ(GetJobscribeClassObject(RENDER_CLASS, IID_IPrintOemPS2, &object), E_NOINTERFACE);
  // The pointer started as 0x1, so reading null proves that the failing call cleared it.
  EXPECT_EQ(object, nullptr);

  IUnknown* unknown = nullptr;
  ASSERT_EQ(GetJobscribeClassObject(RENDER_CLASS, IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  // Zero shows that the caller held the only reference, so the factory is gone after this line.
  EXPECT_EQ(unknown->Release(), 0u);
}

TEST(RenderModule, CannotUnloadWhileAnObjectLivesOrTheServerIsLocked) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(GetJobscribeClassObject(RENDER_CLASS, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  EXPECT_EQ(CanUnloadJobscribe(), S_OK) << "a factory alone keeps nothing loaded";

  IPrintOemPS2* plugin = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemPS2, reinterpret_cast<void**>(&plugin)), S_OK);
  // One live plug-in object is enough to turn the answer from S_OK to S_FALSE, although the
  // factory alone did not.
  EXPECT_EQ(CanUnloadJobscribe(), S_FALSE);
  // CreateInstance hands over one reference, so the count runs 1, 2, 1, 0. The object dies at 0,
  // and the next unload check depends on that.
  EXPECT_EQ(plugin->AddRef(), 2u);
  EXPECT_EQ(plugin->Release(), 1u);
  EXPECT_EQ(plugin->Release(), 0u);
  EXPECT_EQ(CanUnloadJobscribe(), S_OK);

  // No plug-in object lives at this point, so the S_FALSE that follows can come only from the
  // lock. Each TRUE needs its matching FALSE before the module may unload.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(CanUnloadJobscribe(), S_FALSE);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(CanUnloadJobscribe(), S_OK);
  factory->Release();
}

TEST(RenderModule, CreateInstanceRefusesAggregationAndOtherInterfaces) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(GetJobscribeClassObject(RENDER_CLASS, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  FakeCore outer;
  void* object = reinterpret_cast<void*>(0x1);
  // Any non-null outer object counts as aggregation, even when the interface asked for is a
  // supported one.
  EXPECT_EQ(factory->CreateInstance(&outer, IID_IPrintOemPS2, &object), CLASS_E_NOAGGREGATION);
  // The factory is asked for an interface the plug-in lacks. A reference leaked on this failing
  // path would show up below as S_FALSE from CanUnloadJobscribe.
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(CanUnloadJobscribe(), S_OK) << "the refused object is gone again";
  factory->Release();
}

TEST(RenderPluginObject, AnswersOnlyItsInterfaces) {
  IPrintOemPS2* plugin = CreateRenderPlugin();
  ASSERT_NE(plugin, nullptr);
  void* object = nullptr;
  EXPECT_EQ(plugin->QueryInterface(IID_IUnknown, &object), S_OK);
  // IUnknown and IPrintOemPS2 come back as the same address.
  EXPECT_EQ(object, plugin);
  EXPECT_EQ(plugin->QueryInterface(IID_IPrintOemUI2, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  // The successful query added a reference to the one from creation, and the refused query added
  // none, so the count is 2 before this call and two releases end the object.
  EXPECT_EQ(plugin->Release(), 1u);
  EXPECT_EQ(plugin->Release(), 0u);
}

// One GetInfo call together with everything it should leave behind: the return value, the size,
// the last error and the data.
struct InfoCase {
  DWORD mode;
  DWORD bufferSize;
  bool withBuffer;
  HRESULT result;
  DWORD needed;     // what *pcbNeeded reads afterwards (0xAAAA: untouched)
  DWORD lastError;  // checked when the call fails
  DWORD value;      // the buffer's contents after success
};

TEST(RenderPluginObject, GetInfo) {
  const DWORD QRVX = 0x51525658;
  // A buffer that is too small and one that is missing both fail, yet still report the 4 bytes
  // required. A larger buffer is accepted and the size stays 4. The publisher query reports 8
  // bytes although it is not implemented, while rejected modes leave the size alone.
  const InfoCase cases[] = {
      {OEMGI_GETSIGNATURE, 4, true, S_OK, 4, 0, QRVX},
      {OEMGI_GETSIGNATURE, 3, true, E_FAIL, 4, ERROR_INSUFFICIENT_BUFFER, 0},
      {OEMGI_GETSIGNATURE, 4, false, E_FAIL, 4, ERROR_INSUFFICIENT_BUFFER, 0},
      {OEMGI_GETVERSION, 8, true, S_OK, 4, 0, 10},
      {OEMGI_GETPUBLISHERINFO, 0, false, E_NOTIMPL, 8, 0, 0},
      {OEMGI_GETINTERFACEVERSION, 4, true, E_FAIL, 0xAAAA, ERROR_INVALID_PARAMETER, 0},
      {0, 4, true, E_FAIL, 0xAAAA, ERROR_INVALID_PARAMETER, 0},
      {5, 4, true, E_FAIL, 0xAAAA, ERROR_INVALID_PARAMETER, 0},
  };
  IPrintOemPS2* plugin = CreateRenderPlugin();
  ASSERT_NE(plugin, nullptr);
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " size " << c.bufferSize);
    // Two DWORDs, so the case that announces 8 bytes really has that much room.
    DWORD buffer[2] = {};
    // The marker differs from the sizes 4 and 8 that calls write, so an untouched value can be
    // told from a written one.
    DWORD needed = 0xAAAA;
    // Cleared for each case, so an error left by the previous case cannot satisfy the check below.
    SetLastError(0);
    EXPECT_EQ(plugin->GetInfo(c.mode, c.withBuffer ? buffer : nullptr, c.bufferSize, &needed), c.result);
    EXPECT_EQ(needed, c.needed);
    // Only E_FAIL rows have their last error compared; the E_NOTIMPL row reaches neither this
    // check nor the buffer check.
    if (c.result == E_FAIL) {
      EXPECT_EQ(GetLastError(), c.lastError);
    }
    if (c.result == S_OK) {
      EXPECT_EQ(buffer[0], c.value);
    }
  }
  SetLastError(0);
  DWORD buffer = 0;
  // Buffer and size would be sufficient here, so the missing size pointer alone causes the
  // failure.
  EXPECT_EQ(plugin->GetInfo(OEMGI_GETSIGNATURE, &buffer, 4, nullptr), E_FAIL);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  plugin->Release();
}

TEST(RenderPluginObject, DevModeAnswersTheRecordSizeAndGetPdevAdjustmentIsNotImplemented) {
  IPrintOemPS2* plugin = CreateRenderPlugin();
  ASSERT_NE(plugin, nullptr);
  // Zeroed first, so the size read below must have been written by the call.
  OEM_DMPARAM param{};
  EXPECT_EQ(plugin->DevMode(OEMDM_SIZE, &param), S_OK);
  EXPECT_EQ(param.cbBufSize, 7648u);
  EXPECT_EQ(plugin->DevMode(5, &param), E_FAIL);
  BOOL done = FALSE;
  EXPECT_EQ(plugin->GetPDEVAdjustment(nullptr, 0, nullptr, 0, &done), E_NOTIMPL);
  plugin->Release();
}

TEST(RenderPluginObject, EnableDriverHandsOutTwoHooks) {
  IPrintOemPS2* plugin = CreateRenderPlugin();
  ASSERT_NE(plugin, nullptr);
  // A missing table is accepted and simply leaves nothing to fill in.
  EXPECT_EQ(plugin->EnableDriver(0, 0, nullptr), S_OK);

  // The version 0 and the count 99 are both overwritten, and the null table pointer is replaced by
  // a table the plug-in owns.
  DRVENABLEDATA own{0, 99, nullptr};
  EXPECT_EQ(plugin->EnableDriver(DDI_DRIVER_VERSION_NT5_01, sizeof own, &own), S_OK);
  EXPECT_EQ(own.iDriverVersion, 0x30100u);
  ASSERT_EQ(own.c, 2u);
  ASSERT_NE(own.pdrvfn, nullptr);
  // 35 is INDEX_DrvStartDoc and 24 is INDEX_DrvEscape, the two indices RenderJob looks for when it
  // picks up its hooks.
  EXPECT_EQ(own.pdrvfn[0].iFunc, 35u);
  EXPECT_EQ(own.pdrvfn[1].iFunc, 24u);
  EXPECT_NE(own.pdrvfn[0].pfn, nullptr);
  EXPECT_NE(own.pdrvfn[1].pfn, nullptr);

  // A table the core driver supplies is filled in place.
  DRVFN supplied[2] = {};
  // The count is 0 on entry and the table is filled all the same, so a supplied table must have
  // room for both entries.
  DRVENABLEDATA given{0, 0, supplied};
  EXPECT_EQ(plugin->EnableDriver(DDI_DRIVER_VERSION_NT5_01, sizeof given, &given), S_OK);
  EXPECT_EQ(given.pdrvfn, supplied);
  EXPECT_EQ(given.c, 2u);
  EXPECT_EQ(supplied[0].iFunc, 35u);
  // Both ways of asking give the same functions; only the storage of the table differs.
  EXPECT_EQ(supplied[0].pfn, own.pdrvfn[0].pfn);
  EXPECT_EQ(supplied[1].iFunc, 24u);
  EXPECT_EQ(supplied[1].pfn, own.pdrvfn[1].pfn);
  EXPECT_EQ(plugin->DisableDriver(), S_OK);
  plugin->Release();
}

TEST(RenderPluginObject, PublishDriverInterfaceKeepsTheFirstCoreUntilDisableDriver) {
  IPrintOemPS2* plugin = CreateRenderPlugin();
  ASSERT_NE(plugin, nullptr);
  FakeCore first, second;
  EXPECT_EQ(plugin->PublishDriverInterface(&first), S_OK);
  // FakeCore starts with one reference of its own, so 2 means that the plug-in holds one.
  EXPECT_EQ(first.references, 2);
  // The second publish reports success but takes no reference, because a core is already held.
  EXPECT_EQ(plugin->PublishDriverInterface(&second), S_OK);
  EXPECT_EQ(second.references, 1);
  EXPECT_EQ(plugin->DisableDriver(), S_OK);
  // DisableDriver gives the reference back and leaves the plug-in without a core, which is why the
  // next publish is able to take the second one.
  EXPECT_EQ(first.references, 1);

  // Released with the object when DisableDriver never came.
  EXPECT_EQ(plugin->PublishDriverInterface(&second), S_OK);
  EXPECT_EQ(second.references, 2);
  plugin->Release();
  EXPECT_EQ(second.references, 1);
}

// An object that is no core driver.
struct NotACore final : IUnknown {
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are constants because the object lives on the stack and must not be deleted through
  // Release.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

TEST(RenderPluginObject, PublishDriverInterfaceFailsWithoutTheCoreInterface) {
  IPrintOemPS2* plugin = CreateRenderPlugin();
  ASSERT_NE(plugin, nullptr);
  NotACore other;
  EXPECT_EQ(plugin->PublishDriverInterface(&other), E_FAIL);
  // Still without a core: a later publish takes the real one.
  FakeCore core;
  EXPECT_EQ(plugin->PublishDriverInterface(&core), S_OK);
  EXPECT_EQ(core.references, 2);
  plugin->Release();
}

TEST(RenderPdevRecord, EnablePdevFillsTheRecord) {
  RenderJob job;
  const std::vector<BYTE> state = job.RenderState();
  // The record arrives as plain bytes, so values are copied out instead of being read through a
  // cast pointer.
  const auto u32 = [&](size_t offset) {
    DWORD value;
    std::memcpy(&value, state.data() + offset, sizeof value);
    return value;
  };
  EXPECT_EQ(u32(state_offset::SIZE), 2632u);
  // This version and the count of 2 come from the core driver table that the RenderJob constructor
  // passes to EnablePDEV.
  EXPECT_EQ(u32(state_offset::CORE_VERSION), static_cast<DWORD>(DDI_DRIVER_VERSION_NT5));
  EXPECT_EQ(u32(state_offset::CORE_COUNT), 2u);
  EXPECT_EQ(u32(state_offset::CORE_FUNCTIONS), 0u) << "reference slots are reported as 0";
  EXPECT_EQ(u32(state_offset::CORE), 0u);
  // These fields change only as the job proceeds. RenderState fills its buffer with 0xEE
  // beforehand, so a zero here was really written.
  for (size_t offset : {state_offset::COVER_PAGE_MODE, state_offset::EVENT_PAGE_COUNT, state_offset::JOB_ID,
                        state_offset::BLANK_PHASE, state_offset::AUX_VALUE, state_offset::PAGE_COUNT,
                        state_offset::ERASE_ARMED, state_offset::ERASE_PENDING})
    EXPECT_EQ(u32(offset), 0u) << "offset " << offset;
  EXPECT_EQ(state[state_offset::DUPLEX_MODE_REQUEST], 0);
  EXPECT_EQ(state[state_offset::DOCUMENT_NAME], 0);

  SYSTEMTIME now{};
  GetLocalTime(&now);
  SYSTEMTIME start{};
  std::memcpy(&start, state.data() + state_offset::JOB_START_TIME, sizeof start);
  EXPECT_EQ(start.wYear, now.wYear);
  // A start time that was never filled in would have month 0.
  EXPECT_GE(start.wMonth, 1);
  const std::u16string user(reinterpret_cast<const char16_t*>(state.data() + state_offset::USER_NAME));
  EXPECT_EQ(user, u"tester");
}

TEST(RenderPdevRecord, EnablePdevRequiresThePrivateDevmode) {
  IPrintOemPS2* plugin = CreateRenderPlugin();
  ASSERT_NE(plugin, nullptr);
  DEVOBJ devobj{};
  // A marker that is no real record; it must survive all three failing calls.
  PDEVOEM stored = reinterpret_cast<PDEVOEM>(0x1234);
  EXPECT_EQ(plugin->EnablePDEV(&devobj, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, &stored), E_FAIL);
  EXPECT_EQ(stored, reinterpret_cast<PDEVOEM>(0x1234));
  PluginDevmode devmode{};
  // With the private devmode in place, the remaining calls fail for another reason: first the
  // missing device object, then the missing place to store the record.
  devobj.pOEMDM = &devmode;
  EXPECT_EQ(plugin->EnablePDEV(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, &stored), E_FAIL);
  EXPECT_EQ(plugin->EnablePDEV(&devobj, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(stored, reinterpret_cast<PDEVOEM>(0x1234));
  plugin->Release();
}

TEST(RenderPdevRecord, ResetPdevCarriesTheJobStateButNotTheCoverPageMode) {
  RenderJob oldJob;
  ASSERT_EQ(oldJob.StartDoc(u"Quarterly report", 42), TRUE);
  // The page count moves at this injection point, so three calls make it 3.
  for (int i = 0; i < 3; ++i) oldJob.Inject(PSINJECT_BEGINPAGESETUP);
  oldJob.Escape(0x10003);
  oldJob.Escape(0x10018);
  oldJob.Escape(0x10021);
  // The same 9 goes into the auxiliary value, which is carried over, and into the cover page mode,
  // which is not.
  DWORD value = 9;
  oldJob.Escape(0x10024, sizeof value, &value);
  oldJob.Escape(0x10008, sizeof value, &value);

  // Constructing this job redirects the core stubs, so from here on core calls made for either job
  // are recorded in newJob.
  RenderJob newJob;
  // 5 differs both from the 9 in the old job and from the initial 0, so it shows that the reset
  // neither copied nor cleared the mode.
  DWORD cover = 5;
  newJob.Escape(0x10008, sizeof cover, &cover);
  EXPECT_EQ(newJob.plugin->ResetPDEV(&oldJob.devobj, &newJob.devobj), S_OK);
  const std::vector<BYTE> before = oldJob.RenderState();
  const std::vector<BYTE> after = newJob.RenderState();
  EXPECT_EQ(newJob.StateValue<DWORD>(state_offset::COVER_PAGE_MODE), 5u);
  EXPECT_EQ(newJob.StateValue<DWORD>(state_offset::PAGE_COUNT), 3u);
  EXPECT_EQ(newJob.StateValue<DWORD>(state_offset::JOB_ID), 42u);
  // Everything from the event page count onwards is carried over byte for byte.
  EXPECT_TRUE(std::equal(before.begin() + state_offset::EVENT_PAGE_COUNT, before.end(),
                         after.begin() + state_offset::EVENT_PAGE_COUNT));

  // This source has no record attached, so there is nothing to carry over.
  DEVOBJ empty{};
  EXPECT_EQ(newJob.plugin->ResetPDEV(&empty, &newJob.devobj), E_FAIL);
  EXPECT_EQ(newJob.plugin->ResetPDEV(&oldJob.devobj, nullptr), E_FAIL);
}

TEST(RenderPluginCommand, ReportsUnansweredPointsAndMissingState) {
  RenderJob job;
  DWORD result = 0;
  // A point without text is no failure: the call returns S_OK and the reason goes into the result
  // value.
  EXPECT_EQ(job.plugin->Command(&job.devobj, PSINJECT_BEGINDEFAULTS, nullptr, 0, &result), S_OK);
  EXPECT_EQ(result, static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(job.core.spooled, "");

  // Without a published core interface nothing can be written.
  IPrintOemPS2* bare = CreateRenderPlugin();
  ASSERT_NE(bare, nullptr);
  SetLastError(1234);
  // The devobj is complete, so only the unpublished core can be the cause. The result repeats the
  // thread's last error, which is why 1234 was set just before.
  EXPECT_EQ(bare->Command(&job.devobj, PSINJECT_COMMENTS, nullptr, 0, &result), E_FAIL);
  EXPECT_EQ(result, 1234u);
  bare->Release();

  DEVOBJ noState = job.devobj;
  noState.pdevOEM = nullptr;
  EXPECT_EQ(job.plugin->Command(&noState, PSINJECT_COMMENTS, nullptr, 0, &result), E_FAIL);
  // Starting again from the full copy restores the record, so this call lacks only the private
  // devmode.
  noState = job.devobj;
  noState.pOEMDM = nullptr;
  EXPECT_EQ(job.plugin->Command(&noState, PSINJECT_COMMENTS, nullptr, 0, &result), E_FAIL);
  EXPECT_EQ(job.plugin->Command(nullptr, PSINJECT_COMMENTS, nullptr, 0, &result), E_FAIL);
  EXPECT_EQ(job.core.spooled, "");
}

}  // namespace
