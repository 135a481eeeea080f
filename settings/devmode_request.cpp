/*
 * Answers devmode requests by laying an incoming section over a set of defaults. Merge is convert
 * followed by validation, so only merge checks the field values.
 */
#include "devmode_request.h"

#include <winbase.h>

#include <algorithm>
#include <cstring>

#include "devmode_defaults.h"
#include "devmode_validation.h"

bool ConvertDevmode(const PluginDevmode* in, PluginDevmode* out) {
  if (in == nullptr || out == nullptr) return false;
  // The host prepares out with the current signature; anything else marks the input as foreign.
  const bool sameSignature = in->dwSignature == out->dwSignature;
  // Must follow the signature comparison, because it overwrites out's signature. It also sets
  // out->dwSize, which limits the copy below.
  SetDevmodeDefaults(out);
  if (sameSignature)
    std::memcpy(static_cast<void*>(out), in, std::min<size_t>(out->dwSize, in->dwSize));
  else
    out->dwSignature = DEVMODE_SIGNATURE;
  // The copy brought in's header along. With an in->dwSize of 100, the first 100 bytes come from
  // in, later fields keep their defaults, and the header is restored here.
  out->dwSize = DEVMODE_SIZE;
  out->dwVersion = DEVMODE_VERSION;
  return true;
}

HRESULT HandleDevModeRequest(DWORD dwMode, POEM_DMPARAM param) {
  if (param == nullptr || dwMode < OEMDM_SIZE || dwMode > OEMDM_MERGE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return E_FAIL;
  }
  auto* const in = static_cast<const PluginDevmode*>(param->pOEMDMIn);
  auto* const out = static_cast<PluginDevmode*>(param->pOEMDMOut);
  switch (dwMode) {
    case OEMDM_SIZE:
      param->cbBufSize = DEVMODE_SIZE;
      break;
    case OEMDM_DEFAULT:
      SetDevmodeDefaults(out);
      break;
    case OEMDM_CONVERT:
      ConvertDevmode(in, out);
      break;
    case OEMDM_MERGE:
      ConvertDevmode(in, out);
      ValidateDevmode(out);
      break;
  }
  return S_OK;
}
