// What a dialog keeps beyond a window: its procedure, message result, user value, the font its
// dialog units come from, and how a modal loop ends. Internal to the window system.
#pragma once

#include <windef.h>
#include <winuser.h>

namespace qvx::user {

struct DialogState {
  DLGPROC proc = nullptr;
  LONG_PTR msgResult = 0;
  LONG_PTR user = 0;
  HFONT font = nullptr;
  bool ownsFont = false;
  int baseX = 0;  // average character width of the font, in pixels
  int baseY = 0;  // character height
  bool ended = false;
  INT_PTR result = 0;
  int defaultId = IDOK;
  HWND lastFocus = nullptr;
};

}  // namespace qvx::user
