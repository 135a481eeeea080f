// Dialog creation and modal loops for the window system's own dialogs (message boxes, property
// sheets, file dialogs). Internal.
#pragma once

#include <windef.h>
#include <winuser.h>

#include <optional>

#include "user/dialog_state.h"
#include "user/dialog_template.h"

namespace qvx::user {

// The dialog window with its controls, after WM_INITDIALOG; shown when the template says so.
// Null with the last error set when the template names an unknown class or a control fails.
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& dialog, HWND parent, DLGPROC proc,
                              LPARAM parameter);
// Pumps the thread's queue until EndDialog; the owner is disabled meanwhile. The dialog is
// destroyed at the end; the result is EndDialog's, -1 when the dialog went away without it.
INT_PTR RunModal(HWND dialog, HWND owner);
// Focuses a control as the dialog manager does: an edit's whole text is selected.
void FocusDialogControl(HWND control);
DialogState* DialogOf(HWND dialog);
// The size in pixels a template's dialog units come to with its own font.
SIZE TemplatePixels(const DialogTemplate& dialog);

std::optional<DialogTemplate> TemplateFromResource(HINSTANCE instance, LPCWSTR name);
std::optional<DialogTemplate> TemplateFromMemory(const void* bytes);

}  // namespace qvx::user
