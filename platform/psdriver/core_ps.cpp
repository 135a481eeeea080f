/*
 * Answers a render plug-in's questions about the job and passes its bytes into the spool. Each
 * call first finds its PsDevice from the device object and refuses with E_INVALIDARG if there is
 * none; the methods keep no state of their own. Answers are built as a string with its terminating
 * nulls included and handed to CopyOut along with the caller's buffer, its size and the needed
 * count.
 */
#include "psdriver/core_ps.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "psdriver/pdev.h"
#include "psdriver/query_replies.h"

namespace qvx::psdriver {
namespace {

// Feature names below 0x10000 are the core driver's predefined setting indexes.
bool IsKeyword(PCSTR name) { return reinterpret_cast<uintptr_t>(name) > 0xFFFF; }

}  // namespace

HRESULT CorePs::DrvGetDriverSetting(PVOID pdevobj, PCSTR Feature, PVOID pOutput, DWORD cbSize, PDWORD pcbNeeded,
                                    PDWORD pdwOptionsReturned) {
  PsDevice* device = PsDevice::FromDevObj(static_cast<PDEVOBJ>(pdevobj));
  if (device == nullptr || Feature == nullptr) return E_INVALIDARG;
  // The value may be a small index and not a pointer, so this test must come before anything reads
  // it as a string.
  if (!IsKeyword(Feature)) return E_NOTIMPL;
  const auto option = device->Features().Selected(Feature);
  if (!option) return E_INVALIDARG;
  if (pdwOptionsReturned != nullptr) *pdwOptionsReturned = 1;
  // The null is appended explicitly so that it counts in the string's length and is copied as part
  // of the answer.
  return CopyOut(std::string(*option) + '\0', pOutput, cbSize, pcbNeeded);
}

HRESULT CorePs::DrvWriteSpoolBuf(PDEVOBJ pdevobj, PVOID pBuffer, DWORD cbSize, DWORD* pdwResult) {
  PsDevice* device = PsDevice::FromDevObj(pdevobj);
  // Cleared first, so that a failed call reports no bytes written; cbSize is stored only after the
  // whole write succeeded.
  if (pdwResult != nullptr) *pdwResult = 0;
  if (device == nullptr || (pBuffer == nullptr && cbSize != 0)) return E_INVALIDARG;
  if (!device->WriteSpool(std::string_view(static_cast<const char*>(pBuffer), cbSize))) return E_FAIL;
  if (pdwResult != nullptr) *pdwResult = cbSize;
  return S_OK;
}

HRESULT CorePs::GetGlobalAttribute(PDEVOBJ pdevobj, DWORD /*dwFlags*/, PCSTR pszAttribute, PDWORD pdwDataType,
                                   PBYTE pbData, DWORD cbSize, PDWORD pcbNeeded) {
  PsDevice* device = PsDevice::FromDevObj(pdevobj);
  if (device == nullptr || pdwDataType == nullptr) return E_INVALIDARG;
  *pdwDataType = kADT_ASCII;
  // Without a name the answer is the list of attributes, with one it is that attribute's value.
  if (pszAttribute == nullptr) return CopyOut(MultiSz(device->Features().GlobalAttributes()), pbData, cbSize, pcbNeeded);
  const auto value = device->Features().GlobalAttribute(pszAttribute);
  if (!value) return E_INVALIDARG;
  return CopyOut(std::string(*value) + '\0', pbData, cbSize, pcbNeeded);
}

HRESULT CorePs::GetFeatureAttribute(PDEVOBJ, DWORD, PCSTR, PCSTR, PDWORD, PBYTE, DWORD, PDWORD) { return E_NOTIMPL; }

HRESULT CorePs::GetOptionAttribute(PDEVOBJ, DWORD, PCSTR, PCSTR, PCSTR, PDWORD, PBYTE, DWORD, PDWORD) {
  return E_NOTIMPL;
}

HRESULT CorePs::EnumFeatures(PDEVOBJ pdevobj, DWORD /*dwFlags*/, PSTR pmszFeatureList, DWORD cbSize,
                             PDWORD pcbNeeded) {
  PsDevice* device = PsDevice::FromDevObj(pdevobj);
  if (device == nullptr) return E_INVALIDARG;
  return CopyOut(MultiSz(device->Features().Features()), pmszFeatureList, cbSize, pcbNeeded);
}

HRESULT CorePs::EnumOptions(PDEVOBJ pdevobj, DWORD /*dwFlags*/, PCSTR pszFeatureKeyword, PSTR pmszOptionList,
                            DWORD cbSize, PDWORD pcbNeeded) {
  PsDevice* device = PsDevice::FromDevObj(pdevobj);
  if (pcbNeeded != nullptr) *pcbNeeded = 0;
  if (device == nullptr || pszFeatureKeyword == nullptr) return E_INVALIDARG;
  const auto options = device->Features().Options(pszFeatureKeyword);
  if (!options) return E_INVALIDARG;
  return CopyOut(MultiSz(*options), pmszOptionList, cbSize, pcbNeeded);
}

HRESULT CorePs::GetOptions(PDEVOBJ pdevobj, DWORD /*dwFlags*/, PCSTR pmszFeaturesRequested, DWORD cbIn,
                           PSTR pmszFeatureOptionBuf, DWORD cbSize, PDWORD pcbNeeded) {
  PsDevice* device = PsDevice::FromDevObj(pdevobj);
  if (pcbNeeded != nullptr) *pcbNeeded = 0;
  if (device == nullptr) return E_INVALIDARG;
  // Plug-ins ask for a feature or two several times a page: the answer is built in one string,
  // every feature only when none is named.
  std::string pairs;
  // Adds keyword and option, each with its null: InputSlot set to Tray1 gives "InputSlot", null,
  // "Tray1", null. A feature with no selection adds nothing and is no error by itself.
  const auto add = [&](std::string_view feature) {
    if (const auto option = device->Features().Selected(feature)) {
      pairs.append(feature);
      pairs += '\0';
      pairs += *option;
      pairs += '\0';
    }
  };
  if (pmszFeaturesRequested != nullptr) {
    if (!ForEachInMultiSz(pmszFeaturesRequested, cbIn, add)) return E_INVALIDARG;
  } else {
    for (const std::string& feature : device->Features().Features()) add(feature);
  }
  // Only when none of the features had a selection does the call fail.
  if (pairs.empty()) return E_INVALIDARG;
  // The extra null ends the whole list, after the one that ends the last option.
  pairs += '\0';
  return CopyOut(pairs, pmszFeatureOptionBuf, cbSize, pcbNeeded);
}

}  // namespace qvx::psdriver
