// The Output Options page of the document sheet (template 128): where a job goes (the printer, a
// fax, or held on the printer as a confidential, reserved, repeated or verified job) with the
// user name, PIN and fax details that go with it.
#pragma once

#include <windef.h>

namespace panelkit {

INT_PTR CALLBACK OutputOptionsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The eleven controls of the fax group, shown without activating them or hidden.
void ShowFaxGroup(HWND page, bool show);
// Every control of the fax group; "Setup Cover Page" only with both flags.
void EnableFaxGroup(HWND page, bool enable, bool cover);

}  // namespace panelkit
