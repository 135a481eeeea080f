/*
 * Keeps a list's entries in one vector and answers with an index, a count, or -1 for failure. An
 * index is a position, so inserting or deleting shifts the entries behind it. CopyEntryText hands
 * one entry of such a model to a caller's buffer.
 */
#include "user/list_model.h"

#include <algorithm>
#include <cstring>

#include "user/text_compare.h"

namespace qvx::user {

int ListModel::Add(ListEntry entry, bool sorted) {
  if (!sorted) {
    entries_.push_back(std::move(entry));
    return Count() - 1;
  }
  // Needs entries that are already in order. An equal text goes behind the existing ones: "b"
  // added to "a", "B", "c" gets index 2.
  const auto at = std::upper_bound(entries_.begin(), entries_.end(), entry, [](const ListEntry& a, const ListEntry& b) {
    return CompareNoCase(a.text, b.text) < 0;
  });
  const auto index = static_cast<int>(at - entries_.begin());
  entries_.insert(at, std::move(entry));
  return index;
}

int ListModel::Insert(int index, ListEntry entry) {
  if (index == -1) index = Count();
  if (index < 0 || index > Count()) return -1;
  entries_.insert(entries_.begin() + index, std::move(entry));
  return index;
}

int ListModel::Delete(int index) {
  if (!Valid(index)) return -1;
  entries_.erase(entries_.begin() + index);
  return Count();
}

int ListModel::Find(int start, std::u16string_view text, bool exact) const {
  const int count = Count();
  if (count == 0) return -1;
  // The search begins after `start`, wraps round and tests `start` last: with 3 entries and start
  // 1 it visits 2, 0, 1.
  const int first = start < 0 || start >= count ? 0 : start + 1;
  for (int step = 0; step < count; ++step) {
    const int index = (first + step) % count;
    const std::u16string& candidate = entries_[static_cast<size_t>(index)].text;
    if (exact ? CompareNoCase(candidate, text) == 0 : StartsWithNoCase(candidate, text)) return index;
  }
  return -1;
}

int ListModel::FindData(int start, ULONG_PTR data) const {
  const int count = Count();
  if (count == 0) return -1;
  const int first = start < 0 || start >= count ? 0 : start + 1;
  for (int step = 0; step < count; ++step) {
    const int index = (first + step) % count;
    if (entries_[static_cast<size_t>(index)].data == data) return index;
  }
  return -1;
}

// A zero buffer only asks for the size. For text the result leaves out the terminating null, so
// the buffer needs one unit more.
LRESULT CopyEntryText(const ListModel& model, int index, bool hasStrings, LPARAM buffer) {
  if (!model.Valid(index)) return -1;
  if (!hasStrings) {
    if (buffer != 0) std::memcpy(reinterpret_cast<void*>(buffer), &model[index].data, sizeof(ULONG_PTR));
    return sizeof(ULONG_PTR);
  }
  const std::u16string& text = model[index].text;
  if (buffer != 0) {
    auto* out = reinterpret_cast<char16_t*>(buffer);
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
  }
  return static_cast<LRESULT>(text.size());
}

}  // namespace qvx::user
