/*
 * Builds a dialog template as a growing run of 16-bit words: the constructor writes the header,
 * each Control call appends one item, and Bytes stamps the item count and hands out the buffer.
 * The pointer from Bytes belongs to the builder and goes stale once a later Control call makes the
 * vector grow.
 */
#include "dialog_template_builder.h"

#include <winuser.h>

DialogTemplateBuilder::DialogTemplateBuilder(DWORD style, short x, short y, short cx, short cy,
                                             const std::u16string& caption, WORD pointSize, const std::u16string& face) {
  // DS_SETFONT tells the reader that a point size and face name follow the caption, so it must be
  // set here.
  Dword(style | DS_SETFONT);
  Dword(0);
  words_.push_back(0);  // item count, filled in by Bytes()
  for (short value : {x, y, cx, cy}) words_.push_back(static_cast<uint16_t>(value));
  words_.push_back(0);  // no menu
  words_.push_back(0);  // the dialog class
  Text(caption);
  words_.push_back(pointSize);
  Text(face);
}

DialogTemplateBuilder& DialogTemplateBuilder::Control(WORD classOrdinal, const std::u16string& text, WORD id,
                                                      DWORD style, short x, short y, short cx, short cy) {
  Item(style, x, y, cx, cy, id);
  // 0xFFFF announces an ordinal; otherwise the next word would count as a class name's first
  // character.
  words_.push_back(0xFFFF);
  words_.push_back(classOrdinal);
  Text(text);
  words_.push_back(0);
  return *this;
}

DialogTemplateBuilder& DialogTemplateBuilder::Control(const std::u16string& className, const std::u16string& text,
                                                      WORD id, DWORD style, short x, short y, short cx, short cy) {
  Item(style, x, y, cx, cy, id);
  Text(className);
  Text(text);
  words_.push_back(0);
  return *this;
}

const void* DialogTemplateBuilder::Bytes() {
  // Style and extended style fill words 0 to 3, which puts the count at index 4.
  words_[4] = count_;
  return words_.data();
}

void DialogTemplateBuilder::Item(DWORD style, short x, short y, short cx, short cy, WORD id) {
  if (words_.size() % 2 != 0) words_.push_back(0);  // items start on 32-bit boundaries
  ++count_;
  Dword(style | WS_CHILD | WS_VISIBLE);
  Dword(0);
  for (short value : {x, y, cx, cy}) words_.push_back(static_cast<uint16_t>(value));
  words_.push_back(id);
}

void DialogTemplateBuilder::Dword(DWORD value) {
  words_.push_back(static_cast<uint16_t>(value & 0xFFFF));
  words_.push_back(static_cast<uint16_t>(value >> 16));
}

void DialogTemplateBuilder::Text(const std::u16string& text) {
  words_.insert(words_.end(), text.begin(), text.end());
  words_.push_back(0);
}
