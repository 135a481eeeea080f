// The PrivateEscape protocol: the rendering plug-in answers these codes on the printer device
// context; the UI plug-in (or any printing program) sends them.
#pragma once

#include <wingdi.h>

#include <cstddef>

enum PrivateEscape : ULONG {
  ESCAPE_GET_PUBLIC_DEVMODE = 0x10001,
  ESCAPE_GET_PRIVATE_DEVMODE = 0x10002,
  ESCAPE_COUNT_PAGE = 0x10003,
  ESCAPE_RESTART_PAGE_COUNT = 0x10004,
  ESCAPE_PAGE_COUNT = 0x10005,
  ESCAPE_GET_RENDER_STATE = 0x10006,
  ESCAPE_SET_COVER_PAGE_MODE = 0x10008,
  ESCAPE_SHEET_COUNT = 0x10009,
  ESCAPE_SET_PRIVATE_DEVMODE = 0x1000A,
  ESCAPE_SET_RENDER_STATE = 0x1000B,
  ESCAPE_SET_PUBLIC_DEVMODE = 0x1000C,
  ESCAPE_JOB_ID = 0x1000D,
  ESCAPE_WATERMARK_PLACEMENT = 0x1000E,  // acted upon by the UI plug-in's document events
  ESCAPE_JOB_START_TIME = 0x10010,
  ESCAPE_SHOW_MANUAL_DUPLEX_PROMPT = 0x10017,  // acted upon by the UI plug-in's document events
  ESCAPE_REQUEST_DUPLEX_MODE_1 = 0x10018,
  ESCAPE_REQUEST_DUPLEX_MODE_2 = 0x10019,
  ESCAPE_MANUAL_DUPLEX_AVAILABLE = 0x10020,
  ESCAPE_BEGIN_BLANK_PHASE = 0x10021,
  ESCAPE_IN_BLANK_PHASE = 0x10022,
  ESCAPE_END_BLANK_PHASE = 0x10023,
  ESCAPE_SET_AUX_VALUE = 0x10024,
};

// The payload of ESCAPE_WATERMARK_PLACEMENT: one reduced page of a sheet that a printing program
// announces so that its watermark is drawn into that page's cell. Only these fields are read. The
// device mode to draw with travels in the payload itself: the 32-bit value at
// kPageCellDevmodeOffset is its byte offset from the start of the payload (0: none), so the
// reference means the same in every process and for every pointer width. The device mode must lie
// wholly inside the payload.
inline constexpr size_t kPageCellPageNumberOffset = 20;  // 32-bit page number
inline constexpr size_t kPageCellDevmodeOffset = 36;     // 32-bit reference to the public device mode
inline constexpr size_t kPageCellRectOffset = 40;        // left, top, right, bottom: 32-bit device units
inline constexpr size_t kPageCellScaleOffset = 88;       // 32-bit float
inline constexpr int kPageCellMinimumSize = 92;
