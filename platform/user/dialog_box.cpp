// Dialogs from templates: the dialog window and its controls, dialog units from the template's
// font, WM_INITDIALOG, the modal loop, EndDialog and the dialog's default processing.
#include <winerror.h>
#include <wingdi.h>
#include <winuser.h>

#include <algorithm>

#include "user/dialog_box.h"
#include "user/dialog_state.h"
#include "user/dialog_template.h"
#include "user/display_link.h"
#include "user/message_queue.h"
#include "user/window.h"
#include "user/window_create.h"
#include "user/window_frame.h"
#include "user/window_painting.h"

namespace qvx::user {

namespace {

constexpr int kScreenDpi = 96;
// A template with this point size gets DefaultGuiFont, and its typeface and weight are ignored.
constexpr WORD kSystemFontSize = 0x7FFF;

HWND Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

// The font a template names. The platform's own dialog faces ("MS Shell Dlg" and kin) stand for
// its user-interface face.
HFONT TemplateFont(const DialogTemplate& dialog, bool* owned) {
  *owned = false;
  // owned stays false here, so the dialog will not delete a font it did not create.
  if (!dialog.hasFont || dialog.pointSize == kSystemFontSize) return DefaultGuiFont();
  LOGFONTW description{};
  // A negative height asks for character height without internal leading. 8 points give MulDiv(8,
  // 96, 72) = 11, so lfHeight is -11.
  description.lfHeight = -MulDiv(dialog.pointSize, kScreenDpi, 72);
  description.lfWeight = dialog.weight != 0 ? dialog.weight : FW_NORMAL;
  description.lfItalic = dialog.italic ? 1 : 0;
  description.lfCharSet = dialog.charset;
  std::u16string face = dialog.typeface;
  if (face.empty() || face.rfind(u"MS Shell Dlg", 0) == 0 || face == u"MS Sans Serif") face = u"Liberation Sans";
  // lfFaceName has room for 32 characters. Cutting at 31 leaves the last one zero from the
  // initialisation, which ends the string.
  face.resize(std::min<size_t>(face.size(), 31));
  std::copy(face.begin(), face.end(), description.lfFaceName);
  const HFONT font = CreateFontIndirectW(&description);
  if (font == nullptr) return DefaultGuiFont();
  *owned = true;
  return font;
}

// Average character width and height of the font, as dialog units are measured.
void BaseUnits(HFONT font, int* baseX, int* baseY) {
  const HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  static const char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{};
  // The width of the 52 letters is averaged and rounded in two steps: 338 pixels give 338 / 26 =
  // 13, then (13 + 1) / 2 = 7. Both units are held to at least 1, so scaling never collapses to
  // nothing.
  GetTextExtentPoint32W(dc, kAlphabet, 52, &extent);
  DeleteDC(dc);
  *baseX = std::max<int>((extent.cx / 26 + 1) / 2, 1);
  *baseY = std::max<int>(metrics.tmHeight, 1);
}

// A horizontal unit is a quarter of baseX and a vertical one an eighth of baseY. With 6 and 13, a
// 50 by 14 button becomes 75 by 23 pixels. The size is scaled apart from the position, so equal
// controls stay equal wherever they stand.
RECT Pixels(const DialogState& state, short x, short y, short cx, short cy) {
  const int left = MulDiv(x, state.baseX, 4);
  const int top = MulDiv(y, state.baseY, 8);
  return RECT{left, top, left + MulDiv(cx, state.baseX, 4), top + MulDiv(cy, state.baseY, 8)};
}

// known turns false only for an ordinal without a predefined class. A class given by name passes
// through unchecked, and a wrong one shows up when the window is created.
std::u16string ClassOf(const TemplateName& name, bool* known) {
  *known = true;
  if (!name.isOrdinal) return name.name;
  std::u16string predefined = PredefinedClassName(name.ordinal);
  *known = !predefined.empty();
  return predefined;
}

// Where a top-level dialog goes: centred on the desktop (DS_CENTER), or at its template place
// counted from the owner's client area (from the desktop without an owner or with DS_ABSALIGN).
POINT DialogOrigin(const DialogTemplate& dialog, POINT place, SIZE size, HWND owner) {
  if ((dialog.style & (DS_CENTER | DS_CENTERMOUSE)) != 0) {
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    // The clamp to 0 keeps the top left corner on the desktop when the dialog is larger than it.
    return POINT{std::max<LONG>((desktop.right - size.cx) / 2, 0), std::max<LONG>((desktop.bottom - size.cy) / 2, 0)};
  }
  if (owner != nullptr && (dialog.style & DS_ABSALIGN) == 0) ClientToScreen(owner, &place);
  return place;
}

}  // namespace

HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& dialog, HWND parent, DLGPROC proc,
                              LPARAM parameter) {
  if (parent != nullptr && CheckWindow(parent) == nullptr) return nullptr;
  auto state = std::make_unique<DialogState>();
  state->proc = proc;
  state->font = TemplateFont(dialog, &state->ownsFont);
  BaseUnits(state->font, &state->baseX, &state->baseY);
  // Copied out now because state is moved into the window below, while the font is still needed
  // for WM_SETFONT.
  const HFONT font = state->font;

  // Created hidden whatever the template says, so that the dialog appears only once its controls
  // exist and WM_INITDIALOG has run. The template's own flag is looked at again at the end.
  DWORD style = dialog.style & ~WS_VISIBLE;
  DWORD exStyle = dialog.exStyle;
  // A DS_CONTROL dialog is a page inside another: it loses its frame and becomes a child, and
  // WS_EX_CONTROLPARENT lets tabbing enter its controls.
  if ((style & DS_CONTROL) != 0) {
    style = (style & ~(WS_POPUP | WS_CAPTION | WS_BORDER | WS_DLGFRAME | WS_SYSMENU | WS_THICKFRAME)) | WS_CHILD;
    exStyle |= WS_EX_CONTROLPARENT;
  }
  if ((style & DS_MODALFRAME) != 0) exStyle |= WS_EX_DLGMODALFRAME;
  if ((style & DS_CONTEXTHELP) != 0) exStyle |= WS_EX_CONTEXTHELP;
  if ((style & WS_CHILD) != 0 && parent == nullptr) return Fail(ERROR_TLW_WITH_WSCHILD);

  RECT client = Pixels(*state, dialog.x, dialog.y, dialog.cx, dialog.cy);
  // Template sizes describe the client area, so the frame is added around it. A 300 by 200 client
  // with borders of 3 and a top of 22 makes a window of 306 by 225.
  const RECT frame = FrameOf(style, exStyle);
  RECT placed{};
  if ((style & WS_CHILD) != 0) {
    placed = {client.left, client.top, client.right + frame.left + frame.right, client.bottom + frame.top + frame.bottom};
  } else {
    // A child passed as parent is replaced by its top-level window, and the template position
    // counts from that window's client area.
    const HWND owner = parent != nullptr ? RootOf(parent) : nullptr;
    // Placed on the desktop a display shows, whose size it tells when it is reached.
    ConnectDisplay();
    const SIZE size{client.right - client.left + frame.left + frame.right,
                    client.bottom - client.top + frame.top + frame.bottom};
    const POINT origin = DialogOrigin(dialog, POINT{client.left, client.top}, size, owner);
    placed = {origin.x, origin.y, origin.x + size.cx, origin.y + size.cy};
  }

  // A template that names no class gets the standard dialog class.
  bool knownClass = true;
  std::u16string className = dialog.windowClass.name.empty() && !dialog.windowClass.isOrdinal
                                 ? std::u16string(u"#32770")
                                 : ClassOf(dialog.windowClass, &knownClass);
  if (!knownClass) return Fail(ERROR_CANNOT_FIND_WND_CLASS);
  const HWND handle = CreateWindowObject(exStyle, className.c_str(), dialog.caption.c_str(), style, placed.left,
                                         placed.top, placed.right - placed.left, placed.bottom - placed.top, parent,
                                         nullptr, instance, nullptr, std::move(state));
  if (handle == nullptr) return nullptr;
  Send(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  // The state now belongs to the Window; this pointer is valid only as long as that object lives.
  DialogState* made = FindWindow(handle)->dialog.get();
  for (const DialogItemTemplate& item : dialog.items) {
    std::u16string itemClass = ClassOf(item.windowClass, &knownClass);
    const RECT rect = Pixels(*made, item.x, item.y, item.cx, item.cy);
    const std::u16string text = item.text.isOrdinal ? u"" : item.text.name;
    const HWND control =
        knownClass ? CreateWindowObject(item.exStyle | WS_EX_NOPARENTNOTIFY, itemClass.c_str(), text.c_str(),
                                        item.style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                                        rect.bottom - rect.top, handle, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)),
                                        instance, item.creationData.empty() ? nullptr : const_cast<unsigned char*>(item.creationData.data()))
                   : nullptr;
    // With DS_NOFAILCREATE a control that cannot be made is skipped; otherwise one failure takes
    // down the whole dialog.
    if (control == nullptr) {
      if ((dialog.style & DS_NOFAILCREATE) != 0) continue;
      // Read before DestroyWindow, which may overwrite the last error.
      const DWORD error = knownClass ? GetLastError() : ERROR_CANNOT_FIND_WND_CLASS;
      DestroyWindow(handle);
      return Fail(error != 0 ? error : ERROR_CANNOT_FIND_WND_CLASS);
    }
    Send(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The class is compared as well, because other classes use the same low style bits for other
    // things. With several default buttons the last one wins.
    if ((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && itemClass == u"Button") made->defaultId = static_cast<int>(item.id);
  }

  // The first tab stop is offered to the dialog procedure in wParam. It gets the focus only if the
  // procedure answers TRUE; FALSE means the procedure has placed the focus itself.
  const HWND first = GetNextDlgTabItem(handle, nullptr, FALSE);
  if (Send(handle, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), parameter) != FALSE && first != nullptr &&
      IsWindow(handle))
    FocusDialogControl(first);
  // The dialog procedure may have destroyed the dialog during WM_INITDIALOG, so this check comes
  // before made is read again.
  if (!IsWindow(handle)) return nullptr;
  // A dialog already ended in WM_INITDIALOG is not shown, which avoids a flash on screen.
  if ((dialog.style & WS_VISIBLE) != 0 && !made->ended) ShowWindow(handle, SW_SHOWNORMAL);
  return handle;
}

// Controls that report DLGC_HASSETSEL, such as edits, also get their whole text selected, so
// typing replaces it.
void FocusDialogControl(HWND control) {
  if (control == nullptr) return;
  SetFocus(control);
  if ((Send(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) Send(control, EM_SETSEL, 0, -1);
}

INT_PTR RunModal(HWND dialog, HWND owner) {
  // Held for the whole loop, so ended and result can still be read after the window has been
  // destroyed.
  const std::shared_ptr<Window> window = FindWindow(dialog);
  if (window == nullptr || window->dialog == nullptr) return -1;
  // An owner that was already disabled is left alone here and is not enabled afterwards either.
  const bool disableOwner = owner != nullptr && IsWindowEnabled(owner);
  if (disableOwner) EnableWindow(owner, FALSE);
  if (!window->dialog->ended) ShowWindow(dialog, SW_SHOWNORMAL);
  MSG message;
  // EndDialog only sets ended; the loop sees it after the current message. Messages are fetched
  // for all windows of the thread, so the others keep working meanwhile.
  while (!window->dialog->ended && IsWindow(dialog)) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == FALSE) {
      // WM_QUIT ends the loop and stays for the loop outside it.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (got == -1) break;
    if (!IsDialogMessageW(dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // Enabled before the dialog is destroyed: activation cannot pass to a disabled owner and would
  // go to some other window.
  if (disableOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
  // A dialog that went away without EndDialog, or a loop stopped by WM_QUIT, gives -1.
  const INT_PTR result = window->dialog->ended ? window->dialog->result : -1;
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return result;
}

SIZE TemplatePixels(const DialogTemplate& dialog) {
  DialogState units;
  units.font = TemplateFont(dialog, &units.ownsFont);
  BaseUnits(units.font, &units.baseX, &units.baseY);
  // Only the base units are needed from here on, so a font created for measuring can go at once.
  if (units.ownsFont) DeleteObject(units.font);
  const RECT rect = Pixels(units, 0, 0, dialog.cx, dialog.cy);
  return SIZE{rect.right, rect.bottom};
}

// Null both for an unknown handle and for a window that was not created as a dialog.
DialogState* DialogOf(HWND dialog) {
  const std::shared_ptr<Window> window = FindWindow(dialog);
  return window == nullptr ? nullptr : window->dialog.get();
}

std::optional<DialogTemplate> TemplateFromResource(HINSTANCE instance, LPCWSTR name) {
  const HRSRC found = FindResourceW(instance, name, RT_DIALOG);
  // A missing resource keeps the last error of FindResourceW; bytes that do not parse give
  // ERROR_INVALID_DATA below.
  if (found == nullptr) return std::nullopt;
  const void* bytes = LockResource(LoadResource(instance, found));
  const DWORD size = SizeofResource(instance, found);
  std::optional<DialogTemplate> parsed = ParseDialogTemplate(bytes, size);
  if (!parsed) SetLastError(ERROR_INVALID_DATA);
  return parsed;
}

std::optional<DialogTemplate> TemplateFromMemory(const void* bytes) {
  if (bytes == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  // A template in memory carries no size: it is read as far as its own counts say.
  std::optional<DialogTemplate> parsed = ParseDialogTemplate(bytes, static_cast<size_t>(-1) / 2);
  if (!parsed) SetLastError(ERROR_INVALID_DATA);
  return parsed;
}

}  // namespace qvx::user

using namespace qvx::user;

namespace {

INT_PTR Modal(HINSTANCE instance, const std::optional<DialogTemplate>& dialog, HWND parent, DLGPROC proc, LPARAM param) {
  // The template readers have already set the last error.
  if (!dialog) return -1;
  if (parent != nullptr && CheckWindow(parent) == nullptr) return -1;
  // The whole top-level window is disabled during the loop, even when the caller passed one of its
  // children.
  const HWND owner = parent != nullptr ? RootOf(parent) : nullptr;
  DialogTemplate popup = *dialog;
  // Both flags must go: DS_CONTROL alone would make CreateDialogFromTemplate turn the popup back
  // into a child.
  popup.style &= ~(WS_CHILD | DS_CONTROL);
  popup.style |= WS_POPUP;
  const HWND handle = CreateDialogFromTemplate(instance, popup, owner, proc, param);
  if (handle == nullptr) return -1;
  // If the procedure called EndDialog in WM_INITDIALOG, the loop is skipped and its result is
  // returned straight away.
  return RunModal(handle, owner);
}

// Messages whose dialog-procedure result is the message's own result, not DWLP_MSGRESULT.
bool ReturnsDirectly(UINT message) {
  switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_INITDIALOG:
    case 0x0039:  // WM_COMPAREITEM
    case 0x002E:  // WM_VKEYTOITEM
    case 0x002F:  // WM_CHARTOITEM
    case 0x0037:  // WM_QUERYDRAGICON
      return true;
    default:
      return false;
  }
}

// Only plain and default push buttons change style, so a check box whose id is passed keeps its
// look, though its id is still recorded. The old button is reset first; passing the current id
// again therefore ends with the same button as default.
void SetDefaultButton(HWND dialog, DialogState& state, int id) {
  if (const HWND old = GetDlgItem(dialog, state.defaultId);
      old != nullptr && (GetWindowLongPtrW(old, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
    Send(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  state.defaultId = id;
  if (const HWND next = GetDlgItem(dialog, id);
      next != nullptr && (GetWindowLongPtrW(next, GWL_STYLE) & BS_TYPEMASK) == BS_PUSHBUTTON)
    Send(next, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

}  // namespace

extern "C" {

// The dialog procedure sees each message first, and the switch below runs only when it answers
// FALSE or there is none.
LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<Window> window = FindWindow(hDlg);
  if (window == nullptr) return 0;
  DialogState* state = window->dialog.get();
  if (state == nullptr) return DefWindowProcW(hDlg, Msg, wParam, lParam);
  if (state->proc != nullptr) {
    // Cleared first, so a procedure that returns TRUE without setting a result yields 0. When it
    // declines, the previous value comes back, so an unhandled message sent while another is being
    // handled does not wipe the outer result.
    const LONG_PTR saved = state->msgResult;
    state->msgResult = 0;
    const INT_PTR handled = state->proc(hDlg, Msg, wParam, lParam);
    if (handled != FALSE) return ReturnsDirectly(Msg) ? handled : state->msgResult;
    state->msgResult = saved;
  }
  switch (Msg) {
    case WM_INITDIALOG:
      // Without a procedure nobody else places the focus, so TRUE lets the creating code do it.
      return state->proc == nullptr ? TRUE : FALSE;
    case WM_CLOSE: {
      const HWND cancel = GetDlgItem(hDlg, IDCANCEL);
      // A disabled Cancel button blocks closing. A dialog with no such button still gets the
      // IDCANCEL command, with a null control handle.
      if (cancel != nullptr && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return 0;
      }
      Send(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case DM_GETDEFID:
      // The id is in the low word and DC_HASDEFID in the high word; 0 means there is no default
      // button.
      return state->defaultId != 0 ? MAKELRESULT(state->defaultId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      SetDefaultButton(hDlg, *state, static_cast<int>(wParam));
      return TRUE;
    case WM_NEXTDLGCTL: {
      // With a nonzero low word in lParam, wParam is the control itself. Otherwise wParam is a
      // direction: nonzero goes to the previous tab stop, zero to the next.
      const HWND next = LOWORD(lParam) != 0 ? reinterpret_cast<HWND>(wParam)
                                            : GetNextDlgTabItem(hDlg, GetFocus(), wParam != 0 ? TRUE : FALSE);
      FocusDialogControl(next);
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        // Remembered only if the focus lies inside this dialog, so that coming back restores the
        // control the user left.
        if (GetFocus() != nullptr && IsDescendant(hDlg, GetFocus())) state->lastFocus = GetFocus();
      } else if (state->lastFocus != nullptr && IsWindow(state->lastFocus)) {
        SetFocus(state->lastFocus);
      }
      return 0;
    case WM_SETFOCUS:
      if (state->lastFocus != nullptr && IsWindow(state->lastFocus))
        SetFocus(state->lastFocus);
      else
        FocusDialogControl(GetNextDlgTabItem(hDlg, nullptr, FALSE));
      return 0;
    case WM_KILLFOCUS:
      return 0;
    case WM_NCDESTROY:
      // Fonts the dialog does not own are left alone. Clearing the flag keeps a second pass from
      // deleting the same font twice.
      if (state->ownsFont) {
        DeleteObject(state->font);
        state->ownsFont = false;
      }
      return DefWindowProcW(hDlg, Msg, wParam, lParam);
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(hDlg, &client);
      // Sent to the dialog itself, so its procedure can choose the background; if it declines,
      // DefWindowProcW supplies the face colour.
      const auto brush = reinterpret_cast<HBRUSH>(Send(hDlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hDlg)));
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    default:
      return DefWindowProcW(hDlg, Msg, wParam, lParam);
  }
}

HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  const std::optional<DialogTemplate> dialog = TemplateFromMemory(lpTemplate);
  return dialog ? CreateDialogFromTemplate(hInstance, *dialog, hWndParent, lpDialogFunc, dwInitParam) : nullptr;
}

HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) {
  const std::optional<DialogTemplate> dialog = TemplateFromResource(hInstance, lpTemplateName);
  return dialog ? CreateDialogFromTemplate(hInstance, *dialog, hWndParent, lpDialogFunc, dwInitParam) : nullptr;
}

INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  return Modal(hInstance, TemplateFromMemory(hDialogTemplate), hWndParent, lpDialogFunc, dwInitParam);
}

INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) {
  return Modal(hInstance, TemplateFromResource(hInstance, lpTemplateName), hWndParent, lpDialogFunc, dwInitParam);
}

// Marks and hides the dialog but does not destroy it: RunModal does that once its loop has seen
// the mark.
BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
  const std::shared_ptr<Window> window = CheckWindow(hDlg);
  if (window == nullptr) return FALSE;
  if (window->dialog == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  window->dialog->ended = true;
  window->dialog->result = nResult;
  // The owner takes input again at once, as the dialog goes away.
  if (window->owner != nullptr) EnableWindow(window->owner, TRUE);
  ShowWindow(hDlg, SW_HIDE);
  // Wakes the modal loop when EndDialog comes from another thread.
  PostMessageW(hDlg, WM_NULL, 0, 0);
  return TRUE;
}

BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
  DialogState* state = DialogOf(hDlg);
  if (state == nullptr || lpRect == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Each edge is scaled by itself, so a width can differ by a pixel from what Pixels gives. With
  // baseX 6, edges 1 and 2 become 2 and 3, a width of 1, where Pixels makes one unit 2 wide.
  lpRect->left = MulDiv(lpRect->left, state->baseX, 4);
  lpRect->right = MulDiv(lpRect->right, state->baseX, 4);
  lpRect->top = MulDiv(lpRect->top, state->baseY, 8);
  lpRect->bottom = MulDiv(lpRect->bottom, state->baseY, 8);
  return TRUE;
}

LONG WINAPI GetDialogBaseUnits() {
  int x = 0;
  int y = 0;
  // Measured from the default font, so the values need not fit a dialog whose template names
  // another; MapDialogRect uses the dialog's own units.
  BaseUnits(DefaultGuiFont(), &x, &y);
  return MAKELONG(x, y);
}

}  // extern "C"

namespace qvx::user {

LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefDlgProcW(hwnd, message, wParam, lParam);
}

void RegisterDialogClass() {
  // DLGWINDOWEXTRA reserves the extra window bytes that dialogs are expected to have. This class
  // must be registered before a template without a class of its own is used.
  RegisterPredefinedClass(u"#32770", DialogClassProc, DLGWINDOWEXTRA, 0);
  RegisterPredefinedClass(u"#32769", DefWindowProcW, 0, 0);
}

}  // namespace qvx::user
