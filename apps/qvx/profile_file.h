// The personal profile file (".DCF"): a text file a person can read and a program can check, one
// `name = value` line each, in UTF-8:
//
//   # Quorvex personal profile
//   format = 1
//   model = Quorvex Demo PS
//   profile = Board pack
//   description = Board papers, 4 up
//   long-description = ...
//   option.16 = 2                       a core option's selection (stored as a number)
//   text.Banner text: = Signed copy     a core option's text
//   watermarksOn = 1                    every field of the plug-in's settings record,
//   ...                                 as qvx devmode show lists them
//   end
//
// Names and values are escaped as on one line (backslash, control characters; an equals sign in
// a name as \x3D). A file is read whole and refused whole: another format version or model, an
// unknown or repeated line, a missing field, a value the settings record does not take, or a
// missing `end` (a cut-off file).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin_devmode.h"

namespace qvx {

inline constexpr int kProfileFormatVersion = 1;

// One core option value of a profile: a selection or a text, by its value name.
struct ProfileOption {
  std::u16string name;
  bool isText = false;
  uint32_t selection = 0;
  std::u16string text;
};

struct ProfileFile {
  std::string model;        // the printer driver's name
  std::u16string name;
  std::u16string description;
  std::u16string longDescription;
  std::vector<ProfileOption> options;
  PluginDevmode settings{};
};

std::string WriteProfileFile(const ProfileFile& profile);

// Throws Failure naming the line and what is wrong with it; expectedModel is the printer's.
ProfileFile ReadProfileFile(const std::string& text, const std::string& expectedModel);

}  // namespace qvx
