// Dialog templates as the platform lays them out in memory: the classic DLGTEMPLATE with
// DLGITEMTEMPLATE items, and the extended DLGTEMPLATEEX with DLGITEMTEMPLATEEX items. Internal.
#pragma once

#include <windef.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qvx::user {

// A name or an ordinal, as templates store class names, texts and menus.
struct TemplateName {
  std::u16string name;
  WORD ordinal = 0;
  bool isOrdinal = false;
};

struct DialogItemTemplate {
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  TemplateName windowClass;
  TemplateName text;
  std::vector<unsigned char> creationData;
};

struct DialogTemplate {
  bool extended = false;
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  TemplateName menu;
  TemplateName windowClass;
  std::u16string caption;
  bool hasFont = false;
  WORD pointSize = 0;
  WORD weight = 0;
  bool italic = false;
  BYTE charset = 0;
  std::u16string typeface;
  std::vector<DialogItemTemplate> items;
};

// Reads a template of at most `size` bytes; nothing when it does not parse within them (a bad
// version, an unterminated string, an item count the bytes do not hold).
std::optional<DialogTemplate> ParseDialogTemplate(const void* bytes, size_t size);

// The class name a template's predefined class ordinal stands for (0x80 "Button" ... 0x85
// "ComboBox"); empty for an ordinal that names none.
std::u16string PredefinedClassName(WORD ordinal);

}  // namespace qvx::user
