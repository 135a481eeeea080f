/*
 * Decodes a dialog template's bytes into a DialogTemplate. ParseDialogTemplate reads the header,
 * the optional font and then the items through a single Reader, whose position only moves forward,
 * so the order of the calls is the memory layout itself. Reads are checked against the bytes left,
 * and the first failure discards the whole result, so callers never see half a template.
 * PredefinedClassName stands apart and turns class ordinals into names.
 */
#include "user/dialog_template.h"

#include <algorithm>
#include <cstring>

namespace qvx::user {

namespace {

constexpr size_t kMaxItems = 0xFFFF;
// Style and extended style take 8 bytes, the four coordinates 8 and the identifier 2; the class,
// text and data size are at least one word each: 18 + 6 = 24.
constexpr size_t kSmallestItem = 24;  // a classic item with no class name, text or data

// Borrows the bytes, which must outlive it. Fields are copied out with memcpy because they may lie
// at addresses unsuitable for direct access.
class Reader {
 public:
  Reader(const unsigned char* data, size_t size) : data_(data), size_(size) {}

  bool U16(WORD* value) { return Bytes(value, sizeof *value); }
  bool U32(DWORD* value) { return Bytes(value, sizeof *value); }
  bool S16(short* value) { return Bytes(value, sizeof *value); }
  bool U8(BYTE* value) { return Bytes(value, sizeof *value); }

  bool String(std::u16string* out) {
    out->clear();
    for (;;) {
      WORD unit = 0;
      if (!U16(&unit)) return false;
      if (unit == 0) return true;
      out->push_back(static_cast<char16_t>(unit));
    }
  }

  // 0x0000: none; 0xFFFF then an ordinal; else a terminated string.
  bool Name(TemplateName* out) {
    WORD first = 0;
    if (!Peek(&first)) return false;
    if (first == 0xFFFF) {
      at_ += 2;
      out->isOrdinal = true;
      return U16(&out->ordinal);
    }
    // Peek did not consume the first word, so String reads it again as the first character; a
    // 0x0000 ends the string at once and leaves the name empty.
    return String(&out->name);
  }

  // Counts from the start of the template, not from the memory address: position 18 becomes 20 for
  // a boundary of 4. Padding that runs past the end fails.
  bool Align(size_t boundary) {
    while (at_ % boundary != 0) ++at_;
    return at_ <= size_;
  }

  bool Skip(size_t count, std::vector<unsigned char>* out) {
    if (count > size_ - std::min(at_, size_)) return false;
    out->assign(data_ + at_, data_ + at_ + count);
    at_ += count;
    return true;
  }

 private:
  bool Peek(WORD* value) {
    if (size_ - std::min(at_, size_) < sizeof *value) return false;
    std::memcpy(value, data_ + at_, sizeof *value);
    return true;
  }
  bool Bytes(void* value, size_t count) {
    // Align can leave the position past the end, and the min keeps the subtraction from wrapping:
    // position 20 of 18 bytes leaves 0, not a huge count.
    if (size_ - std::min(at_, size_) < count) return false;
    std::memcpy(value, data_ + at_, count);
    at_ += count;
    return true;
  }

  const unsigned char* data_;
  size_t size_;
  size_t at_ = 0;
};

bool ReadItem(Reader& in, bool extended, DialogItemTemplate* item) {
  if (!in.Align(4)) return false;
  bool ok = true;
  if (extended) {
    ok = in.U32(&item->helpId) && in.U32(&item->exStyle) && in.U32(&item->style);
  } else {
    ok = in.U32(&item->style) && in.U32(&item->exStyle);
  }
  ok = ok && in.S16(&item->x) && in.S16(&item->y) && in.S16(&item->cx) && in.S16(&item->cy);
  if (!ok) return false;
  if (extended) {
    if (!in.U32(&item->id)) return false;
  } else {
    WORD id = 0;
    if (!in.U16(&id)) return false;
    item->id = id;
  }
  if (!in.Name(&item->windowClass) || !in.Name(&item->text)) return false;
  WORD extra = 0;
  if (!in.U16(&extra)) return false;
  if (extra == 0) return true;
  // The creation data's first word is its own size in the classic form.
  if (!extended && extra >= 2) extra = static_cast<WORD>(extra - 2);
  // The size word itself is already read, so a classic size of 10 leaves 8 bytes to copy, while an
  // extended 10 means 10.
  return in.Skip(extra, &item->creationData);
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(const void* bytes, size_t size) {
  if (bytes == nullptr) return std::nullopt;
  Reader in(static_cast<const unsigned char*>(bytes), size);
  DialogTemplate result;
  WORD version = 0;
  WORD signature = 0;
  if (!in.U16(&version) || !in.U16(&signature)) return std::nullopt;
  WORD count = 0;
  if (signature == 0xFFFF) {
    if (version != 1) return std::nullopt;
    result.extended = true;
    if (!in.U32(&result.helpId) || !in.U32(&result.exStyle) || !in.U32(&result.style)) return std::nullopt;
  } else {
    // In the classic form the first two words are the halves of the style: 0x00C8 and then 0x80C8
    // make 0x80C800C8.
    result.style = static_cast<DWORD>(version) | (static_cast<DWORD>(signature) << 16);
    if (!in.U32(&result.exStyle)) return std::nullopt;
  }
  if (!in.U16(&count) || !in.S16(&result.x) || !in.S16(&result.y) || !in.S16(&result.cx) || !in.S16(&result.cy))
    return std::nullopt;
  if (!in.Name(&result.menu) || !in.Name(&result.windowClass) || !in.String(&result.caption)) return std::nullopt;
  constexpr DWORD kSetFont = 0x40;  // DS_SETFONT
  if ((result.style & kSetFont) != 0) {
    result.hasFont = true;
    if (!in.U16(&result.pointSize)) return std::nullopt;
    if (result.extended) {
      BYTE italic = 0;
      if (!in.U16(&result.weight) || !in.U8(&italic) || !in.U8(&result.charset)) return std::nullopt;
      result.italic = italic != 0;
    }
    if (!in.String(&result.typeface)) return std::nullopt;
  }
  if (count > kMaxItems) return std::nullopt;
  // The count is only a claim, so the reservation is capped by what the bytes could hold: 240
  // bytes claiming 65535 items reserve room for 10.
  result.items.reserve(std::min<size_t>(count, size / kSmallestItem));
  for (WORD i = 0; i < count; ++i) {
    DialogItemTemplate item;
    if (!ReadItem(in, result.extended, &item)) return std::nullopt;
    result.items.push_back(std::move(item));
  }
  return result;
}

std::u16string PredefinedClassName(WORD ordinal) {
  switch (ordinal) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
    default: return {};
  }
}

}  // namespace qvx::user
