// The text, selection and caret of a typed field, as the edit class and the combo box's editable
// field share them: typing replaces the selection within the field's limit, caret keys move it.
#pragma once

#include <windef.h>

#include <string>

namespace qvx::user {

struct TextField {
  size_t start = 0;  // the selection's anchor; the caret is at `end`
  size_t end = 0;
  size_t limit = 0x7FFFFFFE;

  size_t From() const { return start < end ? start : end; }
  size_t To() const { return start < end ? end : start; }
  // As EM_SETSEL and CB_SETEDITSEL take it: a negative start removes the selection (the caret
  // stays), a negative end reaches the end of the text; both are kept within the text.
  void Select(int from, int to, size_t length);
  // The caret after VK_LEFT, VK_RIGHT, VK_HOME or VK_END; with shift the anchor stays. False for
  // any other key.
  bool MoveCaret(UINT key, bool shift, size_t length);
};

enum class Replaced { kDone, kTruncated, kRefused };

// Replaces the field's selection in text with inserted, cut to what the limit leaves room for,
// and puts the caret after it. kTruncated when the limit cut it, kRefused when nothing changed.
Replaced ReplaceSelection(TextField& field, std::u16string& text, std::u16string inserted);

// The selection widened by one character for a backspace (backwards) or a delete key (forwards)
// when it is empty, so that replacing it removes that character.
void WidenForDeletion(TextField& field, bool forwards, size_t length);

}  // namespace qvx::user
