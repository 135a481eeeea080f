// CommonPropertySheetUIW: one modal property sheet made of the pages that a sheet function (a
// printer driver's) and the functions it nests (its plug-ins') add through the sheet service.
#include <compstui.h>
#include <prsht.h>
#include <winbase.h>
#include <winuser.h>

#include <memory>
#include <string>
#include <vector>

#include "user/common_ui_items.h"

namespace qvx::user {

namespace {

// One call of CommonPropertySheetUIW; its address is the sheet handle the functions are given.
struct Session {
  // One function and the info block it is called with. The block's address goes out on every call
  // and doubles as the group's handle, so groups sit on the heap, where growth of the vector
  // cannot move them.
  struct Group {
    PFNPROPSHEETUI function;
    PROPSHEETUI_INFO info;
  };
  std::vector<std::unique_ptr<Group>> groups;  // in the order they were added; destroyed in reverse
  // Kept until the session ends: each page points back to its ItemPages, and closedWithOk() is
  // asked after the sheet has closed.
  std::vector<std::unique_ptr<ItemPages>> itemPages;
  std::vector<HPROPSHEETPAGE> pages;
  // Reported through pResult, apart from the return value; it stays at cancel unless a function
  // sends CPSFUNC_SET_RESULT.
  DWORD result = CPSUI_CANCEL;
};

LONG_PTR CALLBACK Service(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2);

Session::Group* AddGroup(Session& session, PFNPROPSHEETUI function, LPARAM lParam) {
  auto group = std::make_unique<Session::Group>();
  group->function = function;
  group->info.cbSize = sizeof(PROPSHEETUI_INFO);
  group->info.Version = PROPSHEETUI_INFO_VERSION;
  group->info.Reason = PROPSHEETUI_REASON_INIT;
  group->info.hComPropSheet = &session;
  group->info.pfnComPropSheet = Service;
  group->info.lParamInit = lParam;
  Session::Group* added = group.get();
  // Stored before the function runs, because the function may call Service and add groups of its
  // own. A parent thus stands before its children, and the reverse walk at the end reaches the
  // children first.
  session.groups.push_back(std::move(group));
  function(&added->info, lParam);
  return added;
}

LONG_PTR CALLBACK Service(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2) {
  auto* session = static_cast<Session*>(hComPropSheet);
  if (session == nullptr) return 0;
  switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE:
      if (lParam1 == 0) return 0;
      session->pages.push_back(reinterpret_cast<HPROPSHEETPAGE>(lParam1));
      return lParam1;
    case CPSFUNC_ADD_PROPSHEETPAGEW: {
      const HPROPSHEETPAGE page =
          lParam1 != 0 ? CreatePropertySheetPageW(reinterpret_cast<LPCPROPSHEETPAGEW>(lParam1)) : nullptr;
      if (page != nullptr) session->pages.push_back(page);
      return reinterpret_cast<LONG_PTR>(page);
    }
    case CPSFUNC_ADD_PCOMPROPSHEETUIW: {
      std::unique_ptr<ItemPages> items =
          lParam1 != 0 ? ItemPages::Make(*reinterpret_cast<const COMPROPSHEETUI*>(lParam1)) : nullptr;
      if (items == nullptr) {
        if (lParam2 != 0) *reinterpret_cast<LONG*>(lParam2) = ERR_CPSUI_GETLASTERROR;
        return 0;
      }
      const std::vector<HPROPSHEETPAGE> made = items->CreatePages();
      session->pages.insert(session->pages.end(), made.begin(), made.end());
      if (lParam2 != 0) *reinterpret_cast<LONG*>(lParam2) = static_cast<LONG>(made.size());
      // Moving the pointer leaves the ItemPages at its address, so the owner pointers in its pages
      // still hold.
      session->itemPages.push_back(std::move(items));
      return reinterpret_cast<LONG_PTR>(session->itemPages.back().get());
    }
    case CPSFUNC_ADD_PFNPROPSHEETUIW: {
      if (lParam1 == 0) return 0;
      const Session::Group* group = AddGroup(*session, reinterpret_cast<PFNPROPSHEETUI>(lParam1), lParam2);
      // A Result of zero or below, read as signed, answers 0. The group stays in the list even so
      // and still gets its DESTROY call.
      return static_cast<LONG>(group->info.Result) > 0 ? reinterpret_cast<LONG_PTR>(group) : 0;
    }
    case CPSFUNC_GET_PAGECOUNT:
      return static_cast<LONG_PTR>(session->pages.size());
    case CPSFUNC_SET_RESULT:
      // One value serves the whole session, whichever group sends it; the last call wins.
      session->result = static_cast<DWORD>(lParam2);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

}  // namespace qvx::user

using namespace qvx::user;

extern "C" LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                                              LPDWORD pResult) {
  if (pfnPropSheetUI == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERR_CPSUI_GETLASTERROR;
  }
  Session session;
  Session::Group* top = AddGroup(session, pfnPropSheetUI, lParam);

  PROPSHEETUI_INFO_HEADER header{};
  header.cbSize = sizeof(header);
  header.hWndParent = hWndOwner;
  // Asked after INIT has gathered the pages. The function may replace the parent window and set a
  // title in the header, and both are read back below.
  top->info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
  top->function(&top->info, reinterpret_cast<LPARAM>(&header));

  LONG outcome = ERR_CPSUI_GETLASTERROR;
  if (!session.pages.empty()) {
    PROPSHEETHEADERW sheet{};
    sheet.dwSize = sizeof(sheet);
    sheet.dwFlags = PSH_NOCONTEXTHELP;
    sheet.hwndParent = header.hWndParent;
    sheet.pszCaption = header.pTitle != nullptr ? header.pTitle : u"";
    sheet.nPages = static_cast<UINT>(session.pages.size());
    sheet.phpage = session.pages.data();
    const INT_PTR shown = PropertySheetW(&sheet);
    // A return of 0 still counts as OK when an item page heard that the sheet was closed with OK.
    bool ok = shown > 0;
    for (const auto& items : session.itemPages) ok = ok || items->closedWithOk();
    // A negative return keeps ERR_CPSUI_GETLASTERROR as the outcome.
    if (shown >= 0) outcome = ok ? CPSUI_OK : CPSUI_CANCEL;
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
  }

  // Runs even when no page was added, so each function that had INIT also gets DESTROY, with 1 for
  // OK and 0 for anything else.
  for (auto group = session.groups.rbegin(); group != session.groups.rend(); ++group) {
    (*group)->info.Reason = PROPSHEETUI_REASON_DESTROY;
    (*group)->function(&(*group)->info, outcome == CPSUI_OK ? 1 : 0);
  }
  // Read after the DESTROY calls, so a result set during them still counts.
  if (pResult != nullptr) *pResult = session.result;
  return outcome;
}
