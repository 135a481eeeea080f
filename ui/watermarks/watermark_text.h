// Dynamic watermark text: variables such as "%Username%" or "%pagenumber%" inside a watermark's
// text, replaced by current values each time the watermark is drawn, previewed or checked.
#pragma once

#include <windef.h>

namespace panelkit {

// How an expansion treats what it cannot resolve.
enum ExpandMode : int {
  ExpandPrint = 0,    // the page being printed: any unresolved variable fails the expansion
  ExpandPreview = 1,  // editor previews: unresolved variables and lone delimiters are dropped
  ExpandCheck = 2,    // the editor's check before saving: fails like print, "%Username%" passes
};

// Room of every expansion, terminator included.
inline constexpr int kExpansionCapacity = 2048;

// Expands source into output. On success *capacity becomes the expanded length plus one and the
// text is copied only when output is given and the incoming *capacity is at least that; on
// failure *capacity becomes 0. Without a source, a capacity or a printer the call fails and
// leaves *capacity alone. hdc is used in print mode only (the job's owner); localTime is the one
// instant that every date and time variable of the text shows.
bool ExpandWatermarkText(HANDLE printer, HDC hdc, const WCHAR* source, int pageNumber, const SYSTEMTIME* localTime,
                         ExpandMode mode, WCHAR* output, DWORD* capacity);

// True when the text expands in check mode (page 1, the current local time).
bool ValidateWatermarkText(HANDLE printer, HDC hdc, const WCHAR* text);

// One variable at source (its opening delimiter), length characters including both delimiters:
// appends its value to result (*resultLength characters so far, room kExpansionCapacity) and
// advances *resultLength. True only when text was appended, or for "%Username%" in check mode.
bool ExpandVariable(HANDLE printer, HDC hdc, const WCHAR* source, int length, WCHAR* result, int* resultLength,
                    ExpandMode mode, int pageNumber, const SYSTEMTIME* localTime);

// True when the token of string stringId equals the beginning of source without regard to case,
// source being at least as long as the token, length not beyond source and below the capacity.
bool MatchVariableName(UINT stringId, const WCHAR* source, int length);

}  // namespace panelkit
