// The rendering plug-in's private escapes that Panelkit sends on the printer device context, and
// the two application escapes that Panelkit's document events act on themselves.
#pragma once

namespace panelkit {

inline constexpr int kEscapeGetPublicDevmode = 0x10001;
inline constexpr int kEscapeGetPrivateDevmode = 0x10002;
inline constexpr int kEscapeCountPage = 0x10003;
inline constexpr int kEscapeRestartPageCount = 0x10004;
inline constexpr int kEscapePageCount = 0x10005;
inline constexpr int kEscapeSetCoverPageMode = 0x10008;
inline constexpr int kEscapeSheetCount = 0x10009;
inline constexpr int kEscapeJobIdentifier = 0x1000D;
inline constexpr int kEscapeCellWatermark = 0x1000E;
inline constexpr int kEscapeManualDuplexPrompt = 0x10017;
inline constexpr int kEscapeBlankPhaseQuery = 0x10022;
inline constexpr int kEscapeEndBlankPhase = 0x10023;

}  // namespace panelkit
