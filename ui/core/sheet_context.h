// The working state shared by every page and dialog of one property sheet. Allocated zero-filled
// from the core driver's heap for the plug-in and freed to it.
#pragma once

#include <prcomoem.h>

#include "plugin_devmode.h"

namespace panelkit {

class UiPlugin;

// The cover-page part of FaxCoverInfo, from the sender's name to the cover-page component flags.
struct FaxCoverPart {
  WCHAR senderName[128];
  WCHAR senderCompany[128];
  WCHAR senderAddress[256];
  WCHAR reservedText[256];
  WCHAR senderFax[64];
  WCHAR senderVoice[64];
  WCHAR senderEmail[64];
  WCHAR comments[1024];
  DWORD coverParts;
};

struct SheetContext {
  POEMUIPSPARAM sheetParams;
  IPrintCoreUI2* coreUi;  // the owner's helper, no reference of its own
  UiPlugin* owner;
  FaxCoverPart coverWork;
  double angleLastValid;
  WORD intensityLastValid;
  LONG fontSizeLastValid;
  FaxCoverInfo faxInfoImage;
  WatermarkSpec watermarkEdit;
  LONG watermarkEditIsNew;
  WCHAR watermarkEditOldName[128];
  LONG noPermission;
  DWORD watermarkOrder;
  WCHAR* helpFile;  // on the sheet's heap
  LONG applied;
  ColorSettings colorWork;
  double positionOffsetVertical;
  double positionOffsetHorizontal;
  BYTE positionUnitsInches;
  LONG positionCode;
  double offsetVerticalLastValid;
  double offsetHorizontalLastValid;
  LONG offsetsInMillimetres;
  WCHAR newProfileName[128];
  WCHAR renameFromName[128];
  PluginDevmode workDevmode;
  WCHAR wizardFile[MAX_PATH];
  POPTITEM driverItems;
  DWORD driverItemCount;
  DWORD pluginItemCount;
  LONG dialogResult;
  WCHAR dynamicTextBuffer[128];
};

}  // namespace panelkit
