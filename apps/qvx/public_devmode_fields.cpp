/*
 * Turns a DEVMODEW into text, one line per entry of a constant table. An entry pairs a field's
 * name with its offset and a kind; the listing walks the table in order, and Format picks by kind
 * how the bytes at that offset are read and printed. Values are printed whether or not dmFields
 * marks them as set.
 */
#include "public_devmode_fields.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "text_codes.h"
#include "devmode_fields.h"

namespace qvx {

namespace {

// Fixes the width and sign of the read: Word is unsigned 16 bits, Short signed 16 bits, Dword
// unsigned 32 bits.
enum class Kind { Text, Word, Short, Dword };

struct PublicField {
  std::string_view name;
  Kind kind;
  size_t offset;
};

// One argument gives both the printed name and the offset, so these cannot drift apart; the kind
// is given by hand and must match the member's type.
#define QVX_PUBLIC(member, kind) PublicField{#member, Kind::kind, offsetof(DEVMODEW, member)}

constexpr PublicField kFields[] = {
    QVX_PUBLIC(dmDeviceName, Text),     QVX_PUBLIC(dmSpecVersion, Word),     QVX_PUBLIC(dmDriverVersion, Word),
    QVX_PUBLIC(dmSize, Word),           QVX_PUBLIC(dmDriverExtra, Word),     QVX_PUBLIC(dmFields, Dword),
    QVX_PUBLIC(dmOrientation, Short),   QVX_PUBLIC(dmPaperSize, Short),      QVX_PUBLIC(dmPaperLength, Short),
    QVX_PUBLIC(dmPaperWidth, Short),    QVX_PUBLIC(dmScale, Short),          QVX_PUBLIC(dmCopies, Short),
    QVX_PUBLIC(dmDefaultSource, Short), QVX_PUBLIC(dmPrintQuality, Short),   QVX_PUBLIC(dmColor, Short),
    QVX_PUBLIC(dmDuplex, Short),        QVX_PUBLIC(dmYResolution, Short),    QVX_PUBLIC(dmTTOption, Short),
    QVX_PUBLIC(dmCollate, Short),       QVX_PUBLIC(dmFormName, Text),        QVX_PUBLIC(dmLogPixels, Word),
    QVX_PUBLIC(dmBitsPerPel, Dword),    QVX_PUBLIC(dmPelsWidth, Dword),      QVX_PUBLIC(dmPelsHeight, Dword),
    QVX_PUBLIC(dmNup, Dword),           QVX_PUBLIC(dmDisplayFrequency, Dword), QVX_PUBLIC(dmICMMethod, Dword),
    QVX_PUBLIC(dmICMIntent, Dword),     QVX_PUBLIC(dmMediaType, Dword),      QVX_PUBLIC(dmDitherType, Dword),
    QVX_PUBLIC(dmReserved1, Dword),     QVX_PUBLIC(dmReserved2, Dword),      QVX_PUBLIC(dmPanningWidth, Dword),
    QVX_PUBLIC(dmPanningHeight, Dword),
};

#undef QVX_PUBLIC

// Both text fields hold 32 characters.
constexpr size_t kTextCapacity = CCHDEVICENAME;
// Format scans both text fields with one capacity, so the build has to stop if their sizes ever
// differ.
static_assert(CCHDEVICENAME == CCHFORMNAME);

// Copies the bytes out, so nothing depends on alignment at the offset; T must have the field's
// width.
template <typename T>
T Read(const DEVMODEW& devmode, size_t offset) {
  T value;
  std::memcpy(&value, reinterpret_cast<const std::byte*>(&devmode) + offset, sizeof(value));
  return value;
}

std::string Format(const DEVMODEW& devmode, const PublicField& field) {
  switch (field.kind) {
    case Kind::Text: {
      const auto* text = reinterpret_cast<const WCHAR*>(reinterpret_cast<const std::byte*>(&devmode) + field.offset);
      // A name that fills all 32 characters has no terminator; the capacity then ends the scan.
      size_t length = 0;
      while (length < kTextCapacity && text[length] != 0) ++length;
      return OnOneLine(ToUtf8(std::u16string_view(text, length)));
    }
    case Kind::Word:
      return std::to_string(Read<WORD>(devmode, field.offset));
    case Kind::Short:
      return std::to_string(Read<SHORT>(devmode, field.offset));
    case Kind::Dword:
      return std::to_string(Read<DWORD>(devmode, field.offset));
  }
  return {};
}

}  // namespace

std::string PublicFieldListing(const DEVMODEW& devmode) {
  std::string listing;
  for (const PublicField& field : kFields) listing += std::string(field.name) + " = " + Format(devmode, field) + "\n";
  return listing;
}

}  // namespace qvx
