// Panelkit's plug-in object: the core driver's UI plug-in, IPrintOemUI2.
#pragma once

#include <prcomoem.h>
#include <qvx_com.h>


namespace panelkit {

// Declared only, since this header needs no more than a pointer to it.
struct SheetContext;

// One object serves the core driver's calls one after another, and its private fields carry what
// one call finds over to later ones: the helper interface, two of the core driver's option items
// and the open document sheet's context.
class UiPlugin final : public qvx::ComObject<IPrintOemUI2, IID_IPrintOemUI2> {
 public:
  UiPlugin();
  // A copy would hold the same coreUi_ without a reference of its own, and both destructors would
  // release it.
  UiPlugin(const UiPlugin&) = delete;
  UiPlugin& operator=(const UiPlugin&) = delete;


  HRESULT STDMETHODCALLTYPE GetInfo(DWORD dwMode, PVOID pBuffer, DWORD cbSize, PDWORD pcbNeeded) override;
  HRESULT STDMETHODCALLTYPE DevMode(DWORD dwMode, POEM_DMPARAM pOemDMParam) override;
  HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* pIUnknown) override;
  HRESULT STDMETHODCALLTYPE CommonUIProp(DWORD dwMode, POEMCUIPPARAM pOemCUIPParam) override;
  HRESULT STDMETHODCALLTYPE DocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) override;
  HRESULT STDMETHODCALLTYPE DevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) override;
  HRESULT STDMETHODCALLTYPE DevQueryPrintEx(POEMUIOBJ poemuiobj, PDEVQUERYPRINT_INFO pDQPInfo, PDEVMODEW pPublicDM,
                                            PVOID pOEMDM) override;
  HRESULT STDMETHODCALLTYPE DeviceCapabilities(POEMUIOBJ poemuiobj, HANDLE hPrinter, PWSTR pDeviceName,
                                               WORD wCapability, PVOID pOutput, PDEVMODEW pPublicDM, PVOID pOEMDM,
                                               DWORD dwOld, DWORD* dwResult) override;
  HRESULT STDMETHODCALLTYPE UpgradePrinter(DWORD dwLevel, PBYTE pDriverUpgradeInfo) override;
  HRESULT STDMETHODCALLTYPE PrinterEvent(PWSTR pPrinterName, INT iDriverEvent, DWORD dwFlags,
                                         LPARAM lParam) override;
  HRESULT STDMETHODCALLTYPE DriverEvent(DWORD dwDriverEvent, DWORD dwLevel, LPBYTE pDriverInfo,
                                        LPARAM lParam) override;
  HRESULT STDMETHODCALLTYPE QueryColorProfile(HANDLE hPrinter, POEMUIOBJ poemuiobj, PDEVMODEW pPublicDM, PVOID pOEMDM,
                                              ULONG ulQueryMode, VOID* pvProfileData, ULONG* pcbProfileData,
                                              FLONG* pflProfileData) override;
  HRESULT STDMETHODCALLTYPE FontInstallerDlgProc(HWND hWnd, UINT usMsg, WPARAM wParam, LPARAM lParam) override;
  HRESULT STDMETHODCALLTYPE UpdateExternalFonts(HANDLE hPrinter, HANDLE hHeap, PWSTR pwstrCartridges) override;
  HRESULT STDMETHODCALLTYPE QueryJobAttributes(HANDLE hPrinter, PDEVMODEW pDevmode, DWORD dwLevel,
                                               LPBYTE lpAttributeInfo) override;
  HRESULT STDMETHODCALLTYPE HideStandardUI(DWORD dwMode) override;
  HRESULT STDMETHODCALLTYPE DocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                          PVOID pvOut, PINT piResult) override;

  // These accessors hand out bare pointers without passing on ownership, and each can be null
  // before the call that sets it.
  POPTITEM pageOrderItem() const { return pageOrderItem_; }
  POPTITEM nupItem() const { return nupItem_; }
  IPrintCoreUI2* coreUi() const { return coreUi_; }
  SheetContext* sheetContext() const { return sheetContext_; }

 private:
  // Private, so outside code can neither delete the object nor place it on the stack; its lifetime
  // follows its references.
  ~UiPlugin() override;
  // Makes sure a sheet context exists, hooks in the callback and remembers the two option items.
  HRESULT CommonUIPropDocument(POEMCUIPPARAM param);
  // Only sets hide flags on the core driver's items and keeps nothing in the object.
  void CommonUIPropPrinter(POEMCUIPPARAM param);

  // Points into the core driver's item array, which the plug-in does not own. Found by its public
  // devmode ID or, failing that, by its keyword.
  POPTITEM pageOrderItem_ = nullptr;
  // Points into the same array; found by its public devmode ID alone.
  POPTITEM nupItem_ = nullptr;
  // An owned reference, taken in PublishDriverInterface and released in the destructor.
  IPrintCoreUI2* coreUi_ = nullptr;
  // Created by whichever comes first, CommonUIPropDocument or DocumentPropertySheets, and set back
  // to null when the document sheet is destroyed.
  SheetContext* sheetContext_ = nullptr;
};

}  // namespace panelkit
