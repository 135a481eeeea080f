// The entries of a list box or a combo box's list: text, item data, selection, and the searches
// both controls answer. Internal to the window system.
#pragma once

#include <windef.h>

#include <string>
#include <vector>

namespace qvx::user {

struct ListEntry {
  std::u16string text;
  ULONG_PTR data = 0;
  bool selected = false;
};

class ListModel {
 public:
  // The index the entry went to: in order for a sorted list, at the end otherwise; -1 when the
  // position is out of range.
  int Add(ListEntry entry, bool sorted);
  int Insert(int index, ListEntry entry);
  // The count left, or -1 for an index out of range.
  int Delete(int index);
  void Clear() { entries_.clear(); }
  // First entry after `start` (-1: from the top) whose text begins with (or equals) `text`,
  // case-insensitively, wrapping around; -1 when none.
  int Find(int start, std::u16string_view text, bool exact) const;
  // For lists without strings the entry's data is its identity.
  int FindData(int start, ULONG_PTR data) const;

  int Count() const { return static_cast<int>(entries_.size()); }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  ListEntry& operator[](int index) { return entries_[static_cast<size_t>(index)]; }
  const ListEntry& operator[](int index) const { return entries_[static_cast<size_t>(index)]; }
  const std::vector<ListEntry>& entries() const { return entries_; }

 private:
  std::vector<ListEntry> entries_;
};

// Copies the entry's text into a caller's buffer (as LB_GETTEXT and CB_GETLBTEXT do), or its data
// for a list without strings; the result is the length, or -1 for an index out of range.
LRESULT CopyEntryText(const ListModel& model, int index, bool hasStrings, LPARAM buffer);

}  // namespace qvx::user
