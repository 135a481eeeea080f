/*
 * Answers yes-or-no questions about printer features through the core driver's helper, which first
 * gets a call without a buffer that only reports the bytes needed.
 */
#include "feature_queries.h"

#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "string_compare.h"

namespace panelkit {

bool FeatureIsTrue(PCSTR keyword, IPrintCoreUI2* coreUi, POEMUIOBJ poemuiobj) {
  if (keyword == nullptr || coreUi == nullptr || poemuiobj == nullptr) return false;
  DWORD needed = 0;
  DWORD returned = 0;
  // Made only for needed; when the helper reports no size for the keyword, the feature counts as
  // not true.
  coreUi->DrvGetDriverSetting(poemuiobj, keyword, nullptr, 0, &needed, &returned);
  if (needed == 0) return false;
  std::unique_ptr<char[]> setting(new (std::nothrow) char[needed]);
  if (!setting) return false;
  if (coreUi->DrvGetDriverSetting(poemuiobj, keyword, setting.get(), needed, &needed, &returned) != S_OK) return false;
  // The helper terminates the keyword; the bound guards against one that does not.
  const std::string_view value(setting.get(), strnlen(setting.get(), needed));
  return EqualsIgnoringCase(value, "True");
}

bool FeatureIsDefined(PCSTR keyword, IPrintCoreUI2* coreUi, POEMUIOBJ poemuiobj) {
  if (keyword == nullptr || coreUi == nullptr || poemuiobj == nullptr) return false;
  DWORD needed = 0;
  // With no buffer given, a feature that has options yields E_OUTOFMEMORY and a size; any other
  // result, S_OK included, counts as undefined.
  return coreUi->EnumOptions(poemuiobj, 0, keyword, nullptr, 0, &needed) == E_OUTOFMEMORY && needed > 0;
}

}  // namespace panelkit
