// The four watermarks every user starts with, written when the driver is initialised.
#include <winuser.h>

#include <iterator>

#include "devmode_defaults.h"
#include "module_state.h"
#include "panelkit_ids.h"
#include "watermark_store.h"

namespace panelkit {

namespace {

// One row holds only what differs between the starting watermarks; the values they have in common
// are set in the loop of SeedDefaultWatermarks. Name and text are string resource ids, resolved
// when the record is built.
struct DefaultWatermark {
  UINT nameId;
  UINT textId;
  double angle;
  COLORREF color;
  LONG fontSize;
  DWORD position;
  BOOL dynamicText;
};

constexpr COLORREF kLightGrey = RGB(205, 205, 205);
// The position codes must match the cases of PlaceOnEdge, where 2 is the top-left corner and 7 the
// top-right one; 0 is the centre, which the page and the preview compute themselves.
constexpr DWORD kCentre = 0;
constexpr DWORD kTopLeft = 2;
constexpr DWORD kTopRight = 7;

constexpr DefaultWatermark kDefaults[] = {
    {IDS_WATERMARK_NAME_DRAFT, IDS_WATERMARK_TEXT_DRAFT, 45.0, kLightGrey, 72, kCentre, FALSE},
    {IDS_WATERMARK_NAME_CONFIDENTIAL, IDS_WATERMARK_TEXT_CONFIDENTIAL, 45.0, kLightGrey, 72, kCentre, FALSE},
    {IDS_WATERMARK_NAME_USERNAME, IDS_WATERMARK_TEXT_USERNAME, 0.0, RGB(0, 0, 0), 8, kTopLeft, TRUE},
    {IDS_WATERMARK_NAME_DATE_TIME, IDS_WATERMARK_TEXT_DATE_TIME, 0.0, RGB(0, 0, 0), 8, kTopRight, TRUE},
};

}  // namespace

void SeedDefaultWatermarks(const WCHAR* driverName) {
  for (const DefaultWatermark& entry : kDefaults) {
    WatermarkSpec record{};  // zero-filled: no stack bytes reach the stored value
    // Has to run before the assignments below, which override it; a field not set here, such as
    // charSet, keeps what this call leaves.
    SetWatermarkDefaults(&record);
    // The size is given in characters, not bytes; LoadStringW cuts a longer string to fit and
    // terminates it.
    LoadStringW(ModuleInstance(), entry.nameId, record.name, static_cast<int>(std::size(record.name)));
    LoadStringW(ModuleInstance(), entry.textId, record.text, static_cast<int>(std::size(record.text)));
    LoadStringW(ModuleInstance(), IDS_WATERMARK_FONT_FACE, record.fontFace, static_cast<int>(std::size(record.fontFace)));
    record.angle = entry.angle;
    record.color = entry.color;
    record.fontSize = entry.fontSize;
    record.fontStyle = 0;
    record.effects = 0;
    // Full intensity keeps the stored colour: a channel of 205 stays 205 in WatermarkColor.
    record.intensity = 100;
    record.position = entry.position;
    record.unitsInches = 1;
    record.offsetVertical = 0.0;
    record.offsetHorizontal = 0.0;
    record.dynamicText = entry.dynamicText;
    WriteSeedWatermark(driverName, &record);
  }
}

}  // namespace panelkit
