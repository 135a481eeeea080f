// Builds a dialog template in memory (DLGTEMPLATE and its items, as the platform lays them out:
// 16-bit units, items on 32-bit boundaries), for programs that show dialogs without a resource
// script.
#pragma once

#include <windows.h>
#include <winuser.h>

#include <string_view>
#include <vector>

namespace qvx::testing {

class DialogTemplateBuilder {
 public:
  // Predefined control classes, by their atoms.
  static constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082, kListBox = 0x0083;

  // A dialog with DS_SETFONT: 8-point "MS Shell Dlg".
  DialogTemplateBuilder(DWORD style, std::u16string_view caption, short x, short y, short cx, short cy) {
    Put(style | DS_SETFONT);
    Put(DWORD{0});
    countAt_ = words_.size();
    words_.push_back(0);
    for (short value : {x, y, cx, cy}) words_.push_back(WORD(value));
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the dialog class
    PutText(caption);
    words_.push_back(8);
    PutText(u"MS Shell Dlg");
  }

  DialogTemplateBuilder& Item(WORD classAtom, std::u16string_view text, WORD id, DWORD style, short x, short y,
                              short cx, short cy) {
    if (words_.size() % 2 != 0) words_.push_back(0);
    Put(style | WS_CHILD | WS_VISIBLE);
    Put(DWORD{0});
    for (short value : {x, y, cx, cy}) words_.push_back(WORD(value));
    words_.push_back(id);
    words_.push_back(0xFFFF);
    words_.push_back(classAtom);
    PutText(text);
    words_.push_back(0);  // no creation data
    ++words_[countAt_];
    return *this;
  }

  LPCDLGTEMPLATEW Template() const { return reinterpret_cast<LPCDLGTEMPLATEW>(words_.data()); }

 private:
  void Put(DWORD value) {
    words_.push_back(WORD(value & 0xFFFF));
    words_.push_back(WORD(value >> 16));
  }
  void PutText(std::u16string_view text) {
    words_.insert(words_.end(), text.begin(), text.end());
    words_.push_back(0);
  }

  std::vector<WORD> words_;  // WORD-aligned storage; the first item starts on a DWORD boundary
  size_t countAt_ = 0;
};

}  // namespace qvx::testing
