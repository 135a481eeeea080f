/*
 * Turns an injection point's index into a call of the matching writer: job header, settings and
 * job end go to the PJL functions, page points to the page injections, and two short PostScript
 * texts are written here. The page functions share counters in the RenderDevice, so they depend on
 * the page number point coming before the begin page setup point, which counts the page.
 */
#include "injection_dispatcher.h"

#include "page_injections.h"
#include "pjl_job.h"
#include "plugin_devmode.h"
#include "postscript_texts.h"
#include "render_pdev.h"
#include "spool_text.h"

namespace jobscribe {

HRESULT DispatchInjection(PDEVOBJ pdevobj, DWORD index, IPrintCorePS2* core) {
  RenderDevice* device = RenderDeviceOf(pdevobj);
  // The writers dereference these pointers without testing them again, so this check must stay
  // ahead of the switch. It also makes an unanswered point return E_FAIL rather than E_NOTIMPL
  // when one is null.
  if (core == nullptr || device == nullptr || pdevobj->pOEMDM == nullptr) return E_FAIL;
  const auto& devmode = *static_cast<const PluginDevmode*>(pdevobj->pOEMDM);

  switch (index) {
    case PSINJECT_BEGINSTREAM:
      WriteJobStart(pdevobj, core);
      return S_OK;
    case PSINJECT_PSADOBE:
      WriteJobSettings(pdevobj, core);
      return S_OK;
    case PSINJECT_COMMENTS:
      SpoolLine().Append(postscript::VERSION_COMMENT_FORMAT, postscript::DRIVER_VERSION).WriteTo(core, pdevobj);
      return S_OK;
    case PSINJECT_BEGINSETUP:
      // An EPS file must not change the page device.
      if (devmode.outputOption != OutputOption::Eps)
        SpoolLine(sizeof postscript::PAGE_SIZE_POLICY_FORMAT - 1 + 10)
            .Append(postscript::PAGE_SIZE_POLICY_FORMAT, devmode.pageSizePolicy)
            .WriteTo(core, pdevobj);
      return S_OK;
    case PSINJECT_EOF:
      WriteJobEnd(pdevobj, core);
      return S_OK;
    case PSINJECT_PAGENUMBER:
      InjectPageNumber(pdevobj, core, *device);
      return S_OK;
    case PSINJECT_BEGINPAGESETUP:
      InjectBeginPageSetup(pdevobj, core, *device);
      return S_OK;
    case PSINJECT_ENDPAGESETUP:
      InjectEndPageSetup(pdevobj, core, *device);
      return S_OK;
    case PSINJECT_PAGETRAILER:
      InjectPageTrailer(pdevobj, core, *device);
      return S_OK;
    case PSINJECT_SHOWPAGE:
      InjectShowPage(pdevobj, core, *device);
      return S_OK;
    default:
      return E_NOTIMPL;
  }
}

}  // namespace jobscribe
