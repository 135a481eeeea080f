// Option-item pages of the common property-sheet UI: the items of a COMPROPSHEETUI drawn as a
// label and a control each, on the page their DlgPageIdx names, with the owner's callback told
// when a page is shown or left, an item changed and the sheet applied. Internal to the window
// system.
#pragma once

#include <compstui.h>
#include <prsht.h>

#include <memory>
#include <vector>

namespace qvx::user {

class ItemPages {
 public:
  // The pages for ui (its items, pages and callback are used, not copied: they must outlive the
  // sheet). Empty when ui has no items.
  static std::unique_ptr<ItemPages> Make(const COMPROPSHEETUI& ui);

  // Property-sheet pages, one per DLGPAGE (or one, untitled, when ui names none).
  std::vector<HPROPSHEETPAGE> CreatePages();

  // The sheet was closed with OK (true) or Cancel (false); set once a page heard of it.
  bool closedWithOk() const { return closedWithOk_; }

 private:
  struct Page {
    ItemPages* owner;
    BYTE index;
    std::vector<WORD> items;  // indices into ui.pOptItem, in item order
    std::vector<unsigned char> dialog;  // its empty template
    HWND window = nullptr;
  };

  explicit ItemPages(const COMPROPSHEETUI& ui) : ui_(ui) {}
  static INT_PTR CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  void CreateControls(Page& page);
  void ShowItems(const Page& page);
  void Changed(Page& page, WORD item, LONG selection);
  // The owner's answer to reason for the current item; refreshes the pages when it asks to.
  LONG Call(Page& page, WORD reason, POPTITEM current, LONG oldSelection);
  bool FirstCreated(const Page& page) const;

  COMPROPSHEETUI ui_;
  std::vector<std::unique_ptr<Page>> pages_;
  std::vector<std::u16string> titles_;
  bool closedWithOk_ = false;
};

}  // namespace qvx::user
