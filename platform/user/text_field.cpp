/*
 * Edits a TextField whose text is held elsewhere: callers pass the text or its current length with
 * each call, and a deletion is WidenForDeletion followed by ReplaceSelection with nothing to
 * insert.
 */
#include "user/text_field.h"

#include <winuser.h>

#include <algorithm>

namespace qvx::user {

void TextField::Select(int from, int to, size_t length) {
  if (from < 0) {
    start = end;
    return;
  }
  start = std::min(static_cast<size_t>(from), length);
  end = to < 0 ? length : std::min(static_cast<size_t>(to), length);
}

bool TextField::MoveCaret(UINT key, bool shift, size_t length) {
  size_t caret = std::min(end, length);
  switch (key) {
    case VK_LEFT: caret = caret > 0 ? caret - 1 : 0; break;
    case VK_RIGHT: caret = std::min(caret + 1, length); break;
    case VK_HOME: caret = 0; break;
    case VK_END: caret = length; break;
    default: return false;
  }
  end = caret;
  if (!shift) start = caret;
  return true;
}

Replaced ReplaceSelection(TextField& field, std::u16string& text, std::u16string inserted) {
  const size_t from = std::min(field.From(), text.size());
  const size_t to = std::min(field.To(), text.size());
  // Room is counted as if the selection were already gone: with a limit of 10, 10 units of text
  // and 3 selected, 3 may go in. The inner min keeps the subtraction from wrapping when the text
  // is already over the limit.
  const size_t room = field.limit - std::min(field.limit, text.size() - (to - from));
  Replaced result = Replaced::kDone;
  if (inserted.size() > room) {
    inserted.resize(room);
    result = Replaced::kTruncated;
    if (inserted.empty() && from == to) return Replaced::kRefused;
  }
  text.replace(from, to - from, inserted);
  field.start = field.end = from + inserted.size();
  return result;
}

void WidenForDeletion(TextField& field, bool forwards, size_t length) {
  if (field.start != field.end) return;
  if (forwards) field.end = std::min(field.end + 1, length);
  else if (field.start > 0) field.start = field.start - 1;
}

}  // namespace qvx::user
