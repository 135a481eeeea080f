// The core driver's four devmode requests for the plug-in's private section.
#pragma once

#include <printoem.h>

#include "plugin_devmode.h"

// Answers OEMDM_SIZE (stores DEVMODE_SIZE in cbBufSize), OEMDM_DEFAULT (defaults pOEMDMOut),
// OEMDM_CONVERT (ConvertDevmode from pOEMDMIn into pOEMDMOut) and OEMDM_MERGE (the convert,
// then ValidateDevmode on pOEMDMOut). S_OK for those four whatever the steps report; a null
// section makes its step do nothing. A null param or any other code sets the last error to
// ERROR_INVALID_PARAMETER, writes nothing and returns E_FAIL.
HRESULT HandleDevModeRequest(DWORD dwMode, POEM_DMPARAM param);

// Brings a section from elsewhere into the current form. When in's signature equals the one out
// holds on entry, out receives defaults and then the first min(in->dwSize, DEVMODE_SIZE) bytes of
// in as they stand; otherwise out receives defaults and the signature. Either way out's size and
// version are then rewritten, and the result is not validated. False, with nothing written, when
// either pointer is null.
//
// Contract: in must hold at least its header and at least min(in->dwSize, DEVMODE_SIZE) bytes (the
// core driver hands sections that hold what they declare), and in and out are distinct sections.
bool ConvertDevmode(const PluginDevmode* in, PluginDevmode* out);
