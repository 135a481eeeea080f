/*
 * Answers the plug-in's calls from memory. Written bytes gather in `spooled` until Take hands them
 * over, and EnumOptions and GetOptions look up the tables a test fills, at any time before the
 * call. An unknown keyword gives E_INVALIDARG; a known one with too little room gives
 * E_OUTOFMEMORY and the size needed.
 */
#include "fake_core.h"

#include <cstring>

std::string FakeCore::Take() {
  std::string taken;
  // The swap leaves `spooled` empty, so the next call returns only what was written since.
  taken.swap(spooled);
  return taken;
}

HRESULT FakeCore::QueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IUnknown || riid == IID_IPrintCorePS2) {
    *ppv = static_cast<IPrintCorePS2*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

HRESULT FakeCore::DrvWriteSpoolBuf(PDEVOBJ, PVOID pBuffer, DWORD cbSize, DWORD* pdwResult) {
  spooled.append(static_cast<const char*>(pBuffer), cbSize);
  *pdwResult = cbSize;
  return S_OK;
}

// Like the core driver: a feature it knows has a non-empty option list, which never fits an
// empty buffer.
HRESULT FakeCore::EnumOptions(PDEVOBJ, DWORD, PCSTR pszFeatureKeyword, PSTR, DWORD cbSize, PDWORD pcbNeeded) {
  if (features.count(pszFeatureKeyword) == 0) return E_INVALIDARG;
  const DWORD needed = 6;  // "True\0\0"
  *pcbNeeded = needed;
  return cbSize < needed ? E_OUTOFMEMORY : S_OK;
}

// Answers a one-keyword request with "keyword\0option\0\0", in the two-call size protocol.
HRESULT FakeCore::GetOptions(PDEVOBJ, DWORD, PCSTR pmszFeaturesRequested, DWORD cbIn, PSTR pmszFeatureOptionBuf,
                             DWORD cbSize, PDWORD pcbNeeded) {
  // strnlen keeps the read within cbIn if the request has no terminator.
  const std::string keyword(pmszFeaturesRequested, strnlen(pmszFeaturesRequested, cbIn));
  const auto found = options.find(keyword);
  if (found == options.end()) {
    *pcbNeeded = 0;
    return E_INVALIDARG;
  }
  std::string reply = keyword;
  reply.push_back('\0');
  reply += found->second;
  // One zero ends the option and one the list: "%PagePerSheet" with "4" takes 13 + 1 + 1 + 2 = 17
  // bytes.
  reply.append(2, '\0');
  *pcbNeeded = static_cast<DWORD>(reply.size());
  if (pmszFeatureOptionBuf == nullptr || cbSize < reply.size()) return E_OUTOFMEMORY;
  std::memcpy(pmszFeatureOptionBuf, reply.data(), reply.size());
  return S_OK;
}
