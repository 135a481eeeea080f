// The component interfaces between the PostScript core driver and its plug-ins, in their
// published slot order, and their identifiers.
#pragma once

#include "compstui.h"
#include "printoem.h"
#include "unknwn.h"
#include "winddi.h"
#include "winddiui.h"

// {292515F9-B54B-489B-9275-BAB56821395E}
inline constexpr IID IID_IPrintOemUI2 = {0x292515F9, 0xB54B, 0x489B, {0x92, 0x75, 0xBA, 0xB5, 0x68, 0x21, 0x39, 0x5E}};
// {085CCFCA-3ADF-4C9E-B491-D851A6EDC997}
inline constexpr IID IID_IPrintCoreUI2 = {0x085CCFCA, 0x3ADF, 0x4C9E, {0xB4, 0x91, 0xD8, 0x51, 0xA6, 0xED, 0xC9, 0x97}};
// {BECF7F34-51B3-46C9-8A1C-18679BD21F36}
inline constexpr IID IID_IPrintOemPS2 = {0xBECF7F34, 0x51B3, 0x46C9, {0x8A, 0x1C, 0x18, 0x67, 0x9B, 0xD2, 0x1F, 0x36}};
// {CDBB0B0B-A917-40D7-9FBF-483B3BE7EF22}
inline constexpr IID IID_IPrintCorePS2 = {0xCDBB0B0B, 0xA917, 0x40D7, {0x9F, 0xBF, 0x48, 0x3B, 0x3B, 0xE7, 0xEF, 0x22}};

// The classes the core driver asks its UI and render plug-ins for.
// {ABCE80D7-9F46-11D1-882A-00C04FB961EC}
inline constexpr CLSID CLSID_OEMUI = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};
// {6D6ABF26-9F38-11D1-882A-00C04FB961EC}
inline constexpr CLSID CLSID_OEMRENDER = {0x6D6ABF26, 0x9F38, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};

// The UI plug-in interface: twenty methods.
struct IPrintOemUI2 : IUnknown {
  // Calls across the module boundary go by slot, so the order of declaration is the contract.
  // IUnknown fills slots 0 to 2 and this method is slot 3. Inserting, removing or reordering a
  // method, or adding a virtual destructor, would send callers built against the published order
  // to the wrong function.
  virtual HRESULT STDMETHODCALLTYPE GetInfo(DWORD dwMode, PVOID pBuffer, DWORD cbSize, PDWORD pcbNeeded) = 0;
  // The mode selects the operation, and the parameter block carries both the public and the
  // plug-in's private settings.
  virtual HRESULT STDMETHODCALLTYPE DevMode(DWORD dwMode, POEM_DMPARAM pOemDMParam) = 0;
  // Slot 5. The plug-in asks this object for the helper interface it wants, such as
  // IID_IPrintCoreUI2. A pointer kept beyond the call needs its own reference, which
  // QueryInterface adds and Release must give back.
  virtual HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* pIUnknown) = 0;
  // The items travel as OPTITEM records, so their layout in compstui.h is part of this contract
  // too.
  virtual HRESULT STDMETHODCALLTYPE CommonUIProp(DWORD dwMode, POEMCUIPPARAM pOemCUIPParam) = 0;
  // The two property-sheet methods have the same signature and differ only by slot, 7 for
  // documents and 8 for devices. Swapping them would still compile.
  virtual HRESULT STDMETHODCALLTYPE DocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) = 0;
  virtual HRESULT STDMETHODCALLTYPE DevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) = 0;
  // The public settings are typed, but the private ones come as an untyped pointer, whose layout
  // only the plug-in knows.
  virtual HRESULT STDMETHODCALLTYPE DevQueryPrintEx(POEMUIOBJ poemuiobj, PDEVQUERYPRINT_INFO pDQPInfo,
                                                    PDEVMODEW pPublicDM, PVOID pOEMDM) = 0;
  // The HRESULT tells whether the call worked, while the capability's value or count goes to
  // dwResult. dwOld brings in the result obtained so far, so that a plug-in can build on it.
  virtual HRESULT STDMETHODCALLTYPE DeviceCapabilities(POEMUIOBJ poemuiobj, HANDLE hPrinter, PWSTR pDeviceName,
                                                       WORD wCapability, PVOID pOutput, PDEVMODEW pPublicDM,
                                                       PVOID pOEMDM, DWORD dwOld, DWORD* dwResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE UpgradePrinter(DWORD dwLevel, PBYTE pDriverUpgradeInfo) = 0;
  // The event is a signed INT here but a DWORD in DriverEvent. An override has to repeat the exact
  // types, or it declares a new function and leaves the class abstract.
  virtual HRESULT STDMETHODCALLTYPE PrinterEvent(PWSTR pPrinterName, INT iDriverEvent, DWORD dwFlags,
                                                 LPARAM lParam) = 0;
  virtual HRESULT STDMETHODCALLTYPE DriverEvent(DWORD dwDriverEvent, DWORD dwLevel, LPBYTE pDriverInfo,
                                                LPARAM lParam) = 0;
  // The data has no type of its own: pcbProfileData gives its size and pflProfileData tells which
  // form it takes.
  virtual HRESULT STDMETHODCALLTYPE QueryColorProfile(HANDLE hPrinter, POEMUIOBJ poemuiobj, PDEVMODEW pPublicDM,
                                                      PVOID pOEMDM, ULONG ulQueryMode, VOID* pvProfileData,
                                                      ULONG* pcbProfileData, FLONG* pflProfileData) = 0;
  // Shaped like a dialog procedure, yet it returns an HRESULT, so it cannot be passed to the
  // dialog manager as one.
  virtual HRESULT STDMETHODCALLTYPE FontInstallerDlgProc(HWND hWnd, UINT usMsg, WPARAM wParam, LPARAM lParam) = 0;
  virtual HRESULT STDMETHODCALLTYPE UpdateExternalFonts(HANDLE hPrinter, HANDLE hHeap, PWSTR pwstrCartridges) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryJobAttributes(HANDLE hPrinter, PDEVMODEW pDevmode, DWORD dwLevel,
                                                       LPBYTE lpAttributeInfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE HideStandardUI(DWORD dwMode) = 0;
  // Slot 19, the last of the twenty. The event's own outcome goes to piResult, apart from the
  // HRESULT of the call.
  virtual HRESULT STDMETHODCALLTYPE DocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn,
                                                  ULONG cbOut, PVOID pvOut, PINT piResult) = 0;
};

// The render plug-in interface.
struct IPrintOemPS2 : IUnknown {
  // The first two methods match IPrintOemUI2 in signature and slot, but the order parts from there
  // on. A pointer to one interface must not be cast to the other; QueryInterface gives the right
  // one.
  virtual HRESULT STDMETHODCALLTYPE GetInfo(DWORD dwMode, PVOID pBuffer, DWORD cbSize, PDWORD pcbNeeded) = 0;
  virtual HRESULT STDMETHODCALLTYPE DevMode(DWORD dwMode, POEM_DMPARAM pOemDMParam) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnableDriver(DWORD DriverVersion, DWORD cbSize, PDRVENABLEDATA pded) = 0;
  virtual HRESULT STDMETHODCALLTYPE DisableDriver() = 0;
  // Starts the plug-in's state for one device. What it stores through pDevOem is its own data,
  // which DisablePDEV is the place to release.
  virtual HRESULT STDMETHODCALLTYPE EnablePDEV(PDEVOBJ pdevobj, PWSTR pPrinterName, ULONG cPatterns,
                                               HSURF* phsurfPatterns, ULONG cjGdiInfo, GDIINFO* pGdiInfo,
                                               ULONG cjDevInfo, DEVINFO* pDevInfo, DRVENABLEDATA* pded,
                                               PDEVOEM* pDevOem) = 0;
  virtual HRESULT STDMETHODCALLTYPE DisablePDEV(PDEVOBJ pdevobj) = 0;
  // Both devices exist during this call, so state can be carried from the old one to the new.
  virtual HRESULT STDMETHODCALLTYPE ResetPDEV(PDEVOBJ pdevobjOld, PDEVOBJ pdevobjNew) = 0;
  // Slot 10 here but slot 5 in IPrintOemUI2, although the signatures are the same.
  virtual HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* pIUnknown) = 0;
  // pdwResult carries the command's own result, separate from the HRESULT.
  virtual HRESULT STDMETHODCALLTYPE Command(PDEVOBJ pdevobj, DWORD dwIndex, PVOID pData, DWORD cbSize,
                                            DWORD* pdwResult) = 0;
  // The count written comes back through pcbWritten and can be compared with cbBuffer.
  virtual HRESULT STDMETHODCALLTYPE WritePrinter(PDEVOBJ pdevobj, PVOID pBuf, DWORD cbBuffer, PDWORD pcbWritten) = 0;
  // Success alone does not mean that something was adjusted; pbAdjustmentDone says so.
  virtual HRESULT STDMETHODCALLTYPE GetPDEVAdjustment(PDEVOBJ pdevobj, DWORD dwAdjustType, PVOID pBuf,
                                                      DWORD cbBuffer, BOOL* pbAdjustmentDone) = 0;
};

// The core driver's UI helper.
struct IPrintOemDriverUI : IUnknown {
  // Feature and option names are 8-bit strings throughout the helpers, unlike the wide printer
  // names of the plug-in interfaces.
  virtual HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(PVOID pci, PCSTR Feature, PVOID pOutput, DWORD cbSize,
                                                        PDWORD pcbNeeded, PDWORD pdwOptionsReturned) = 0;
  virtual HRESULT STDMETHODCALLTYPE DrvUpgradeRegistrySetting(HANDLE hPrinter, PCSTR pFeature, PCSTR pOption) = 0;
  // pOptItem is untyped, so the compiler will not notice a pointer to anything other than an
  // option item.
  virtual HRESULT STDMETHODCALLTYPE DrvUpdateUISetting(PVOID pci, PVOID pOptItem, DWORD dwPreviousSelection,
                                                       DWORD dwMode) = 0;
};

// Extends the older helper: its three methods keep slots 3 to 5 and the ones below start at 6. A
// pointer to this interface therefore also serves where the base is expected.
struct IPrintCoreUI2 : IPrintOemDriverUI {
  // The pmsz arguments hold several strings, each with its terminator, and one more zero at the
  // end. The pair PageSize and Letter takes 9 + 7 + 1 = 17 bytes, and byte counts such as cbIn
  // include that last zero.
  virtual HRESULT STDMETHODCALLTYPE GetOptions(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pmszFeaturesRequested,
                                               DWORD cbIn, PSTR pmszFeatureOptionBuf, DWORD cbSize,
                                               PDWORD pcbNeeded) = 0;
  // Reads the same feature and option pairs that GetOptions writes. pdwResult receives one of the
  // SETOPTIONS_RESULT values below.
  virtual HRESULT STDMETHODCALLTYPE SetOptions(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pmszFeatureOptionBuf,
                                               DWORD cbIn, PDWORD pdwResult) = 0;
  // pcbNeeded reports the size required, so a caller can learn it first and repeat the call with a
  // large enough buffer.
  virtual HRESULT STDMETHODCALLTYPE EnumConstrainedOptions(POEMUIOBJ poemuiobj, DWORD dwFlags,
                                                           PCSTR pszFeatureKeyword, PSTR pmszConstrainedOptionList,
                                                           DWORD cbSize, PDWORD pcbNeeded) = 0;
  virtual HRESULT STDMETHODCALLTYPE WhyConstrained(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pszFeatureKeyword,
                                                   PCSTR pszOptionKeyword, PSTR pmszReasonList, DWORD cbSize,
                                                   PDWORD pcbNeeded) = 0;
  // pdwDataType receives a kADT value that says how to read the bytes in pbData. Read it before
  // casting the buffer.
  virtual HRESULT STDMETHODCALLTYPE GetGlobalAttribute(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pszAttribute,
                                                       PDWORD pdwDataType, PBYTE pbData, DWORD cbSize,
                                                       PDWORD pcbNeeded) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFeatureAttribute(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pszFeatureKeyword,
                                                        PCSTR pszAttribute, PDWORD pdwDataType, PBYTE pbData,
                                                        DWORD cbSize, PDWORD pcbNeeded) = 0;
  // The three attribute queries differ in how many keywords narrow them: none, a feature, or a
  // feature and one of its options.
  virtual HRESULT STDMETHODCALLTYPE GetOptionAttribute(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pszFeatureKeyword,
                                                       PCSTR pszOptionKeyword, PCSTR pszAttribute,
                                                       PDWORD pdwDataType, PBYTE pbData, DWORD cbSize,
                                                       PDWORD pcbNeeded) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumFeatures(POEMUIOBJ poemuiobj, DWORD dwFlags, PSTR pmszFeatureList,
                                                 DWORD cbSize, PDWORD pcbNeeded) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumOptions(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pszFeatureKeyword,
                                                PSTR pmszOptionList, DWORD cbSize, PDWORD pcbNeeded) = 0;
  virtual HRESULT STDMETHODCALLTYPE QuerySimulationSupport(HANDLE hPrinter, DWORD dwLevel, PBYTE pCaps, DWORD cbSize,
                                                           PDWORD pcbNeeded) = 0;
};

// The core driver's render helper.
struct IPrintCorePS2 : IUnknown {
  // The first argument is untyped here, while the other methods of this interface take a PDEVOBJ,
  // so a wrong pointer passes the compiler.
  virtual HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(PVOID pdevobj, PCSTR Feature, PVOID pOutput, DWORD cbSize,
                                                        PDWORD pcbNeeded, PDWORD pdwOptionsReturned) = 0;
  // Puts bytes into the job's output. pdwResult gives the number written.
  virtual HRESULT STDMETHODCALLTYPE DrvWriteSpoolBuf(PDEVOBJ pdevobj, PVOID pBuffer, DWORD cbSize,
                                                     DWORD* pdwResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetGlobalAttribute(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pszAttribute,
                                                       PDWORD pdwDataType, PBYTE pbData, DWORD cbSize,
                                                       PDWORD pcbNeeded) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFeatureAttribute(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pszFeatureKeyword,
                                                        PCSTR pszAttribute, PDWORD pdwDataType, PBYTE pbData,
                                                        DWORD cbSize, PDWORD pcbNeeded) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetOptionAttribute(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pszFeatureKeyword,
                                                       PCSTR pszOptionKeyword, PCSTR pszAttribute,
                                                       PDWORD pdwDataType, PBYTE pbData, DWORD cbSize,
                                                       PDWORD pcbNeeded) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumFeatures(PDEVOBJ pdevobj, DWORD dwFlags, PSTR pmszFeatureList, DWORD cbSize,
                                                 PDWORD pcbNeeded) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumOptions(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pszFeatureKeyword,
                                                PSTR pmszOptionList, DWORD cbSize, PDWORD pcbNeeded) = 0;
  // Last here, in slot 10, but slot 6 in IPrintCoreUI2. The two helpers share method names, not an
  // order, and there is no SetOptions on the render side.
  virtual HRESULT STDMETHODCALLTYPE GetOptions(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pmszFeaturesRequested,
                                               DWORD cbIn, PSTR pmszFeatureOptionBuf, DWORD cbSize,
                                               PDWORD pcbNeeded) = 0;
};

// Data types reported by the attribute queries.
#define kADT_UNKNOWN 0
#define kADT_BOOL 1
#define kADT_INT 2
#define kADT_LONG 3
#define kADT_DWORD 4
// Text comes in two widths: 8-bit characters for this type and 16-bit ones for the next.
#define kADT_ASCII 5
#define kADT_UNICODE 6
#define kADT_BINARY 7
#define kADT_SIZE 8
#define kADT_RECT 9
#define kADT_CUSTOMSIZEPARAMS 10

// The request flags are bits, each naming a different treatment of a conflict, so a call passes
// one of them.
#define SETOPTIONS_FLAG_RESOLVE_CONFLICT 0x00000001
#define SETOPTIONS_FLAG_KEEP_CONFLICT 0x00000002
// The results are plain values, not bits, and have to be compared for equality. Zero is the
// outcome without a conflict, so a test for nonzero does not mean success.
#define SETOPTIONS_RESULT_NO_CONFLICT 0
#define SETOPTIONS_RESULT_CONFLICT_RESOLVED 1
#define SETOPTIONS_RESULT_CONFLICT_REMAINED 2
