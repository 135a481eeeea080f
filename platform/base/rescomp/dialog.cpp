// DIALOG and DIALOGEX statements, compiled to the published extended template layout
// (DLGTEMPLATEEX followed by DLGITEMTEMPLATEEX items, each item on a 32-bit boundary).
#include <strings.h>

#include <optional>

#include "byte_writer.h"
#include "cursor.h"
#include "script.h"

namespace rescomp {

namespace {

// Window and control style bits the statements imply, with their published values.
constexpr uint32_t kChild = 0x40000000;       // WS_CHILD
constexpr uint32_t kVisible = 0x10000000;     // WS_VISIBLE
constexpr uint32_t kPopup = 0x80000000;       // WS_POPUP
constexpr uint32_t kBorder = 0x00800000;      // WS_BORDER
constexpr uint32_t kSysMenu = 0x00080000;     // WS_SYSMENU
constexpr uint32_t kCaption = 0x00C00000;     // WS_CAPTION
constexpr uint32_t kGroup = 0x00020000;       // WS_GROUP
constexpr uint32_t kTabStop = 0x00010000;     // WS_TABSTOP
constexpr uint32_t kSetFont = 0x00000040;     // DS_SETFONT, part of DS_SHELLFONT too
constexpr uint32_t kComboKinds = 0x0003;      // CBS_SIMPLE, CBS_DROPDOWN, CBS_DROPDOWNLIST

// Predefined window classes are stored as ordinals.
constexpr uint16_t kButton = 0x80;
constexpr uint16_t kEdit = 0x81;
constexpr uint16_t kStatic = 0x82;
constexpr uint16_t kListBox = 0x83;
constexpr uint16_t kScrollBar = 0x84;
constexpr uint16_t kComboBox = 0x85;

// A name or an ordinal, as templates store them.
struct NameOrOrdinal {
  std::optional<uint16_t> ordinal;
  std::u16string name;
  bool present = false;

  void Write(ByteWriter& out) const {
    if (ordinal) {
      // 0xFFFF tells a reader that an ordinal follows instead of text, so the button class is
      // stored as FFFF 0080. A field that was not given is a single zero word.
      out.U16(0xFFFF);
      out.U16(*ordinal);
    } else if (present) {
      out.Wide(name);
    } else {
      out.U16(0);
    }
  }
};

// What a typed control statement implies. hasText says whether the statement starts with a text
// before its ID, so a wrong value here would shift the reading of all its fields.
struct ControlKind {
  const char* keyword;
  uint16_t windowClass;
  uint32_t style;  // besides WS_CHILD | WS_VISIBLE
  bool hasText;
};

constexpr ControlKind kControlKinds[] = {
    {"LTEXT", kStatic, 0x0000 | kGroup, true},           // SS_LEFT
    {"RTEXT", kStatic, 0x0002 | kGroup, true},           // SS_RIGHT
    {"CTEXT", kStatic, 0x0001 | kGroup, true},           // SS_CENTER
    {"ICON", kStatic, 0x0003, true},                     // SS_ICON
    {"PUSHBUTTON", kButton, 0x0000 | kTabStop, true},    // BS_PUSHBUTTON
    {"DEFPUSHBUTTON", kButton, 0x0001 | kTabStop, true}, // BS_DEFPUSHBUTTON
    {"PUSHBOX", kButton, 0x000A | kTabStop, true},       // BS_PUSHBOX
    {"CHECKBOX", kButton, 0x0002 | kTabStop, true},      // BS_CHECKBOX
    {"AUTOCHECKBOX", kButton, 0x0003 | kTabStop, true},  // BS_AUTOCHECKBOX
    {"RADIOBUTTON", kButton, 0x0004, true},              // BS_RADIOBUTTON
    {"AUTORADIOBUTTON", kButton, 0x0009, true},          // BS_AUTORADIOBUTTON
    {"STATE3", kButton, 0x0005 | kTabStop, true},        // BS_3STATE
    {"AUTO3STATE", kButton, 0x0006 | kTabStop, true},    // BS_AUTO3STATE
    {"GROUPBOX", kButton, 0x0007, true},                 // BS_GROUPBOX
    {"EDITTEXT", kEdit, 0x0000 | kBorder | kTabStop, false},
    {"COMBOBOX", kComboBox, 0x0001 | kTabStop, false},   // CBS_SIMPLE
    {"LISTBOX", kListBox, 0x0001 | kBorder, false},      // LBS_NOTIFY
    {"SCROLLBAR", kScrollBar, 0x0000, false},            // SBS_HORZ
};

// One parsed item, kept until the whole dialog is read. Fields the statement leaves out stay zero,
// such as the size of an ICON given only a position.
struct Control {
  uint32_t helpId = 0;
  uint32_t exStyle = 0;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t id = 0;
  NameOrOrdinal windowClass;
  NameOrOrdinal text;
};

int16_t Coordinate(Cursor& cursor) {
  // Taken before the expression is read, so that a range error points at its first token.
  const Token& at = cursor.Peek();
  const int64_t value = cursor.Expression();
  if (value < -32768 || value > 32767) Fail(at, "coordinate out of range");
  return static_cast<int16_t>(value);
}

// A style list: terms joined by '|', a term preceded by NOT clears its bits.
uint32_t Style(Cursor& cursor, uint32_t base) {
  uint32_t style = base;
  do {
    if (cursor.AcceptKeyword("NOT"))
      style &= ~static_cast<uint32_t>(cursor.Operand());
    else
      style |= static_cast<uint32_t>(cursor.Operand());
  } while (cursor.AcceptPunct("|"));
  return style;
}

// A string gives a name; anything else must be an integer expression, of which the low 16 bits are
// kept, so -1 becomes 0xFFFF.
NameOrOrdinal TextOrOrdinal(Cursor& cursor) {
  NameOrOrdinal result;
  result.present = true;
  if (!cursor.AtEnd() && cursor.Peek().kind == TokenKind::String)
    result.name = cursor.String();
  else
    result.ordinal = static_cast<uint16_t>(cursor.Expression());
  return result;
}

// Turns a predefined class name in any case into its ordinal, so "Button" is stored as 0x80. Other
// names stay strings in their original spelling, since only the copy used for comparing is
// lowered, and only for A to Z.
NameOrOrdinal ClassName(Cursor& cursor) {
  NameOrOrdinal result = TextOrOrdinal(cursor);
  static const std::pair<const char16_t*, uint16_t> kPredefined[] = {
      {u"button", kButton},       {u"edit", kEdit},         {u"static", kStatic},
      {u"listbox", kListBox},     {u"scrollbar", kScrollBar}, {u"combobox", kComboBox},
  };
  if (result.ordinal) return result;
  std::u16string lower = result.name;
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  for (const auto& [name, ordinal] : kPredefined)
    if (lower == name) result.ordinal = ordinal;
  return result;
}

// x, y, cx, cy [, style [, exstyle [, helpId]]] for the typed controls; a style list replaces the
// `replaced` bits of the base style.
void Placement(Cursor& cursor, Control& control, uint32_t baseStyle, bool sizeOptional, uint32_t replaced) {
  control.x = Coordinate(cursor);
  cursor.ExpectPunct(",");
  control.y = Coordinate(cursor);
  // Set before the optional parts, so a statement without a style list still gets the full base
  // style.
  control.style = baseStyle;
  // Only the size may be missing here, not half of it: a comma after y makes both cx and cy
  // required.
  if (sizeOptional && !cursor.IsPunct(",")) return;
  cursor.ExpectPunct(",");
  control.cx = Coordinate(cursor);
  cursor.ExpectPunct(",");
  control.cy = Coordinate(cursor);
  if (!cursor.AcceptPunct(",")) return;
  // Clearing the replaced bits first lets the list choose the kind. A combo box starts from
  // 0x50010001; with style 0x0002 it becomes 0x50010002, whereas plain OR would give 0x50010003,
  // another kind.
  control.style = Style(cursor, baseStyle & ~replaced);
  if (!cursor.AcceptPunct(",")) return;
  control.exStyle = static_cast<uint32_t>(cursor.Expression());
  // Reached only when an extended style was given, as the optional fields can be left out only
  // from the end.
  if (cursor.AcceptPunct(",")) control.helpId = static_cast<uint32_t>(cursor.Expression());
}

// Reads one control statement and leaves the cursor behind its last field. CONTROL names its class
// and style itself and has them ahead of the position; the typed statements take the class from
// kControlKinds and have the style after the size.
Control ParseControl(Cursor& cursor) {
  Control control;
  if (cursor.AcceptKeyword("CONTROL")) {
    // CONTROL text, id, class, style, x, y, cx, cy [, exstyle [, helpId]]
    control.text = TextOrOrdinal(cursor);
    cursor.ExpectPunct(",");
    control.id = static_cast<uint32_t>(cursor.Expression());
    cursor.ExpectPunct(",");
    control.windowClass = ClassName(cursor);
    cursor.ExpectPunct(",");
    // Child and visible are implied, but a NOT term in the list can still take them away.
    control.style = Style(cursor, kChild | kVisible);
    cursor.ExpectPunct(",");
    control.x = Coordinate(cursor);
    cursor.ExpectPunct(",");
    control.y = Coordinate(cursor);
    cursor.ExpectPunct(",");
    control.cx = Coordinate(cursor);
    cursor.ExpectPunct(",");
    control.cy = Coordinate(cursor);
    if (cursor.AcceptPunct(",")) {
      control.exStyle = static_cast<uint32_t>(cursor.Expression());
      if (cursor.AcceptPunct(",")) control.helpId = static_cast<uint32_t>(cursor.Expression());
    }
    return control;
  }
  for (const ControlKind& kind : kControlKinds) {
    // The whole identifier is compared, so the order of the table does not matter even where one
    // keyword is part of another, as with CHECKBOX and AUTOCHECKBOX.
    if (!cursor.AcceptKeyword(kind.keyword)) continue;
    if (kind.hasText) {
      control.text = TextOrOrdinal(cursor);
      cursor.ExpectPunct(",");
    }
    control.id = static_cast<uint32_t>(cursor.Expression());
    cursor.ExpectPunct(",");
    control.windowClass.ordinal = kind.windowClass;
    // A combo box's kind (simple, drop-down, drop-down list) is the one its style list names.
    Placement(cursor, control, kChild | kVisible | kind.style, strcasecmp(kind.keyword, "ICON") == 0,
              kind.windowClass == kComboBox ? kComboKinds : 0);
    return control;
  }
  // Also ends a dialog whose END is missing: with no tokens left, Peek itself fails with the
  // end-of-script error.
  Fail(cursor.Peek(), "unknown control '" + cursor.Peek().text + "'");
}

}  // namespace

// Reads the whole statement before writing anything, because the style and the control count stand
// in the header ahead of the items. Both forms are written in the extended layout; `extended` only
// decides whether the help ID and the extra font fields are accepted.
std::vector<uint8_t> ParseDialog(Cursor& cursor, bool extended) {
  // x, y, cx, cy [, helpId]
  const int16_t x = Coordinate(cursor);
  cursor.ExpectPunct(",");
  const int16_t y = Coordinate(cursor);
  cursor.ExpectPunct(",");
  const int16_t cx = Coordinate(cursor);
  cursor.ExpectPunct(",");
  const int16_t cy = Coordinate(cursor);
  uint32_t helpId = 0;
  if (extended && cursor.AcceptPunct(",")) helpId = static_cast<uint32_t>(cursor.Expression());

  // Holds only when there is no STYLE statement.
  uint32_t style = kPopup | kBorder | kSysMenu;
  uint32_t exStyle = 0;
  bool hasCaption = false;
  std::u16string caption;
  NameOrOrdinal menu;
  NameOrOrdinal windowClass;
  bool hasFont = false;
  uint16_t pointSize = 0;
  uint16_t weight = 0;
  uint8_t italic = 0;
  uint8_t charset = 1;  // DEFAULT_CHARSET
  std::u16string typeface;
  // The statements may come in any order, and a repeated one replaces the earlier value. Running
  // out of tokens ends in an error from Peek, not in an endless loop.
  while (!cursor.IsKeyword("BEGIN") && !cursor.IsPunct("{")) {
    if (cursor.AcceptKeyword("STYLE")) {
      // Starts from 0, so a STYLE statement replaces the default style instead of adding to it.
      style = Style(cursor, 0);
    } else if (cursor.AcceptKeyword("EXSTYLE")) {
      exStyle = static_cast<uint32_t>(cursor.Expression());
    } else if (cursor.AcceptKeyword("CAPTION")) {
      hasCaption = true;
      caption = cursor.String();
    } else if (cursor.AcceptKeyword("MENU")) {
      menu = TextOrOrdinal(cursor);
    } else if (cursor.AcceptKeyword("CLASS")) {
      // Read with TextOrOrdinal and not ClassName, so a dialog class given as a string is stored
      // as that string even if it matches a predefined control class.
      windowClass = TextOrOrdinal(cursor);
    } else if (cursor.AcceptKeyword("FONT")) {
      hasFont = true;
      pointSize = static_cast<uint16_t>(cursor.Expression());
      cursor.ExpectPunct(",");
      typeface = cursor.String();
      if (extended && cursor.AcceptPunct(",")) {
        weight = static_cast<uint16_t>(cursor.Expression());
        if (cursor.AcceptPunct(",")) italic = static_cast<uint8_t>(cursor.Expression());
        if (cursor.AcceptPunct(",")) charset = static_cast<uint8_t>(cursor.Expression());
      }
    } else if (cursor.AcceptKeyword("LANGUAGE")) {
      // Both numbers are read to get past the statement, and their values are dropped.
      cursor.Expression();
      cursor.ExpectPunct(",");
      cursor.Expression();
    } else {
      Fail(cursor.Peek(), "unknown dialog statement '" + cursor.Peek().text + "'");
    }
  }
  // Added after the loop, because a STYLE statement following CAPTION or FONT would otherwise wipe
  // these bits.
  if (hasCaption) style |= kCaption;
  if (hasFont) style |= kSetFont;

  std::vector<Control> controls;
  cursor.ExpectBegin();
  while (!cursor.AcceptEnd()) controls.push_back(ParseControl(cursor));
  // The header stores the count in 16 bits; a larger one would wrap and no longer match the items.
  if (controls.size() > 0xFFFF) Fail(cursor.Here(), "too many controls");

  ByteWriter out;
  out.U16(1);       // dlgVer
  out.U16(0xFFFF);  // signature of the extended form
  out.U32(helpId);
  out.U32(exStyle);
  out.U32(style);
  out.U16(static_cast<uint16_t>(controls.size()));
  // The cast keeps the bit pattern, so a negative coordinate such as -1 is stored as 0xFFFF.
  for (int16_t value : {x, y, cx, cy}) out.U16(static_cast<uint16_t>(value));
  menu.Write(out);
  windowClass.Write(out);
  out.Wide(caption);
  // Tests the style bit and not hasFont, because readers of the template expect the font fields
  // exactly when the bit is set. A STYLE with the bit but no FONT statement writes size 0 and an
  // empty typeface.
  if ((style & kSetFont) != 0) {
    out.U16(pointSize);
    out.U16(weight);
    out.U8(italic);
    out.U8(charset);
    out.Wide(typeface);
  }
  for (const Control& control : controls) {
    // The strings before each item vary in length, so the padding goes in front of the item; none
    // follows the last one.
    out.Align(4);
    out.U32(control.helpId);
    out.U32(control.exStyle);
    out.U32(control.style);
    for (int16_t value : {control.x, control.y, control.cx, control.cy}) out.U16(static_cast<uint16_t>(value));
    // The extended layout has 32-bit control IDs, so the value is not cut to 16 bits.
    out.U32(control.id);
    control.windowClass.Write(out);
    control.text.Write(out);
    out.U16(0);  // no creation data
  }
  return out.Take();
}

}  // namespace rescomp
