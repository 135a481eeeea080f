// The window system's API. For now: string resources and the resource types.
#pragma once

#include "winbase.h"

// These resource types are small integers carried in a string pointer's type, so code must compare
// them as numbers and must not read through them. A custom type can be a real string in the same
// parameter.
#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
// Strings are stored in blocks of sixteen, and the resource's own id is the block number, not the
// string's id. String 100 lies in block 100 / 16 + 1 = 7, at position 100 % 16 = 4.
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_MANIFEST MAKEINTRESOURCEW(24)

extern "C" {
// Copies string uID of hInstance's string table into lpBuffer (cut to cchBufferMax - 1
// characters, terminated) and returns the characters copied. With cchBufferMax 0, lpBuffer
// receives a read-only pointer to the string in the module (not terminated) and the result is
// its length.
int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
}

// ---- Drawing helpers of the window system: rectangles, filling, formatted text ----

#include "wingdi.h"

// DT_TOP and DT_LEFT are zero, the default when no other alignment bit is set, so a test such as
// format & DT_LEFT cannot detect them.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// Vertical centring, like DT_BOTTOM, takes effect only together with DT_SINGLELINE.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
// Measures instead of drawing: lprc is changed to fit the text and nothing is painted. A caller
// that still needs the old rectangle must keep a copy.
#define DT_CALCRECT 0x00000400
// Without this flag an ampersand is taken as the mnemonic mark: "R&D" appears as "RD" with the D
// underlined. Text that comes from users or files usually needs the flag.
#define DT_NOPREFIX 0x00000800

extern "C" {
// Right and bottom lie just outside the rectangle, so a width is right - left: from 10 to 30 it
// covers pixels 10 to 29, 20 in all.
BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
BOOL WINAPI SetRectEmpty(LPRECT lprc);
BOOL WINAPI IsRectEmpty(const RECT* lprc);
BOOL WINAPI OffsetRect(LPRECT lprc, int dx, int dy);
// Moves both opposite sides, so a width changes by twice dx: 10 to 30 with dx 5 becomes 5 to 35,
// 30 wide. Negative values shrink the rectangle.
BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy);
// When the sources do not overlap, the destination is set to all zeros and the result is FALSE.
BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
// A point on the left or top edge is inside, one on the right or bottom edge is not, so rectangles
// that share an edge do not both claim a point.
BOOL WINAPI PtInRect(const RECT* lprc, POINT pt);
int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
// Draws text formatted in lprc; returns the height of the text (from lprc's top), 0 on failure.
int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);
}

// ---- Windows: their rectangles on the screen and their client areas ----

extern "C" {
BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect);
// The result is in client coordinates, so left and top are 0 and right and bottom are the width
// and height. GetWindowRect gives screen coordinates instead; the two must not be mixed without
// converting.
BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint);
BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint);
}
