// Dialog templates from module resources are outside bytes: the reader must stay inside them
// whatever they say, and what it reads must fit in them.
#include <cstdint>
#include <cstdlib>

#include "user/dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<qvx::user::DialogTemplate> dialog = qvx::user::ParseDialogTemplate(data, size);
  if (!dialog) return 0;
  size_t text = dialog->caption.size() + dialog->typeface.size();
  for (const qvx::user::DialogItemTemplate& item : dialog->items)
    text += item.text.name.size() + item.windowClass.name.size() + item.creationData.size() / 2;
  // Every character read took two bytes of the input.
  if (text * 2 > size) std::abort();
  return 0;
}
