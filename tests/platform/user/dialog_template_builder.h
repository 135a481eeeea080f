// Dialog templates written into memory byte by byte, in the classic DLGTEMPLATE layout, for the
// calls that take a template in memory.
#pragma once

#include <windef.h>

#include <cstdint>
#include <string>
#include <vector>

class DialogTemplateBuilder {
 public:
  DialogTemplateBuilder(DWORD style, short x, short y, short cx, short cy, const std::u16string& caption,
                        WORD pointSize = 8, const std::u16string& face = u"MS Shell Dlg");
  // A control of a predefined class (0x80 button ... 0x85 combo box) or of a named class.
  DialogTemplateBuilder& Control(WORD classOrdinal, const std::u16string& text, WORD id, DWORD style, short x, short y,
                                 short cx, short cy);
  DialogTemplateBuilder& Control(const std::u16string& className, const std::u16string& text, WORD id, DWORD style,
                                 short x, short y, short cx, short cy);
  // The template; its item count is filled in.
  const void* Bytes();
  std::vector<uint16_t>& words() { return words_; }

 private:
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id);
  void Dword(DWORD value);
  void Text(const std::u16string& text);

  std::vector<uint16_t> words_;
  WORD count_ = 0;
};
