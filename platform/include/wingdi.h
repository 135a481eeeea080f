// Graphics device interface: device modes, and (as the graphics layer grows) device contexts,
// objects and drawing, with their published names and layouts.
#pragma once

#include "windef.h"

#define CCHDEVICENAME 32
#define CCHFORMNAME 32

// dmFields bits.
#define DM_ORIENTATION 0x00000001L
#define DM_PAPERSIZE 0x00000002L
#define DM_PAPERLENGTH 0x00000004L
#define DM_PAPERWIDTH 0x00000008L
#define DM_SCALE 0x00000010L
#define DM_COPIES 0x00000100L
#define DM_DEFAULTSOURCE 0x00000200L
#define DM_PRINTQUALITY 0x00000400L
#define DM_COLOR 0x00000800L
#define DM_DUPLEX 0x00001000L
#define DM_YRESOLUTION 0x00002000L
#define DM_TTOPTION 0x00004000L
#define DM_COLLATE 0x00008000L
#define DM_FORMNAME 0x00010000L
// Out of numeric order: this bit lies between DM_SCALE and DM_COPIES.
#define DM_NUP 0x00000040L

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMDUP_SIMPLEX 1
#define DMDUP_VERTICAL 2
#define DMDUP_HORIZONTAL 3
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2
#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1
#define DMNUP_SYSTEM 1
#define DMNUP_ONEUP 2
#define DMPAPER_LETTER 1
#define DMPAPER_LEGAL 5
#define DMPAPER_A4 9
#define DMPAPER_A5 11
#define DMPAPER_USER 256

#define DM_SPECVERSION 0x0401

// Flags of the device-mode calls (DocumentPropertiesW).
#define DM_UPDATE 1
// These modes share the DM_ prefix with the dmFields bits but not their meaning: DM_MODIFY and
// DM_PAPERWIDTH are both 8. Modes are combined with OR, so reading an input buffer and filling an
// output buffer is 8 | 2 = 10.
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
#define DM_IN_BUFFER DM_MODIFY
#define DM_IN_PROMPT DM_PROMPT
#define DM_OUT_BUFFER DM_COPY
#define DM_OUT_DEFAULT DM_UPDATE
#define DM_NOPERMISSION 0x20

// The public device mode, printer variant of the published 220-byte layout. The driver's private
// part (dmDriverExtra bytes) follows it directly in memory.
typedef struct _devicemodeW {
  WCHAR dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  // The size of the public part alone. The private part starts dmSize bytes from the start of the
  // structure, and a full copy takes dmSize + dmDriverExtra bytes: with 100 private bytes, 220 +
  // 100 = 320. Plain structure assignment loses the private part.
  WORD dmSize;
  WORD dmDriverExtra;
  // A setting counts only when its DM_ bit is set here, so code that changes a member must also
  // set the matching bit.
  DWORD dmFields;
  SHORT dmOrientation;
  SHORT dmPaperSize;
  // Lengths are in tenths of a millimetre, so A4's 297 mm is 2970, and the 16-bit member ends at
  // 3276.7 mm.
  SHORT dmPaperLength;
  SHORT dmPaperWidth;
  SHORT dmScale;
  SHORT dmCopies;
  SHORT dmDefaultSource;
  SHORT dmPrintQuality;
  SHORT dmColor;
  SHORT dmDuplex;
  SHORT dmYResolution;
  SHORT dmTTOption;
  SHORT dmCollate;
  WCHAR dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmNup;
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
} DEVMODEW, *PDEVMODEW, *LPDEVMODEW;
typedef DEVMODEW DEVMODE;
typedef PDEVMODEW PDEVMODE;

// Device modes pass between separately built modules as raw bytes, so these checks stop the build
// when a member moves. The name takes 32 * 2 = 64 bytes and four WORDs take 8, which puts dmFields
// at 72.
static_assert(sizeof(DEVMODEW) == 220);
static_assert(offsetof(DEVMODEW, dmFields) == 72);
static_assert(offsetof(DEVMODEW, dmOrientation) == 76);
static_assert(offsetof(DEVMODEW, dmCopies) == 86);
static_assert(offsetof(DEVMODEW, dmDuplex) == 94);
// Thirteen SHORTs follow offset 76, and 76 + 26 = 102. The array needs only 2-byte alignment, so
// no padding comes before it.
static_assert(offsetof(DEVMODEW, dmFormName) == 102);
static_assert(offsetof(DEVMODEW, dmNup) == 180);

// ---- Device contexts, documents and escapes ----

// Escapes (ExtEscape).
#define PASSTHROUGH 19
#define QUERYESCSUPPORT 8
#define POSTSCRIPT_DATA 37
#define POSTSCRIPT_IGNORE 38
#define GETTECHNOLOGY 20
#define POSTSCRIPT_PASSTHROUGH 4115
#define ENCAPSULATED_POSTSCRIPT 4116
#define POSTSCRIPT_IDENTIFY 4117
#define POSTSCRIPT_INJECTION 4118

// The header of POSTSCRIPT_INJECTION's input; DataBytes bytes of PostScript follow it.
typedef struct _PSINJECTDATA {
  // Does not count this 8-byte header: 20 bytes of PostScript make an input of 28 bytes.
  DWORD DataBytes;
  WORD InjectionPoint;  // a PSINJECT_* value
  WORD PageNumber;      // 0: every page, for page-level points
} PSINJECTDATA, *PPSINJECTDATA;

typedef struct _DOCINFOW {
  int cbSize;
  LPCWSTR lpszDocName;
  LPCWSTR lpszOutput;  // a file that takes the job in place of the printer's port, or null
  LPCWSTR lpszDatatype;
  DWORD fwType;
} DOCINFOW, *LPDOCINFOW;

// GetDeviceCaps indexes.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
// The whole sheet, whereas HORZRES covers the printable part. Device x = 0 lies at the printable
// edge, so a position measured from the paper's edge needs PHYSICALOFFSETX subtracted: with an
// offset of 50, paper position 100 is device x 50.
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define SCALINGFACTORX 114
#define SCALINGFACTORY 115

#define DT_RASPRINTER 2

#define SP_ERROR (-1)

extern "C" {
HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const DEVMODEW* pdm);
BOOL WINAPI DeleteDC(HDC hdc);
// Opens the document. Each page then goes between StartPage and EndPage, and EndDoc closes the
// job, or AbortDoc drops it. Success is a result above zero, so a test for nonzero would accept
// SP_ERROR.
int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi);
int WINAPI StartPage(HDC hdc);
int WINAPI EndPage(HDC hdc);
int WINAPI EndDoc(HDC hdc);
int WINAPI AbortDoc(HDC hdc);
// A positive result means success, zero that the escape is not supported, and a negative one an
// error, so callers have three cases to tell apart.
int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData);
int WINAPI GetDeviceCaps(HDC hdc, int index);
}

// ---- Drawing: objects, fonts, text, paths, regions ----

#define LF_FACESIZE 32
#define LF_FULLFACESIZE 64

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

#define ANSI_CHARSET 0
// Not zero: a LOGFONTW that was merely cleared asks for ANSI_CHARSET, so the default has to be set
// explicitly.
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2

#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define ANTIALIASED_QUALITY 4

#define DEFAULT_PITCH 0
// Pitch sits in the low two bits and family in the high four, so both fit one byte: FIXED_PITCH |
// FF_MODERN is 0x31.
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

// tmPitchAndFamily bits: TMPF_FIXED_PITCH set means the font is NOT fixed pitch, as published.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

typedef struct tagLOGFONTW {
  LONG lfHeight;  // < 0: character height; > 0: cell height; 0: a default size
  LONG lfWidth;   // average character width; 0 lets the mapper choose
  LONG lfEscapement;   // tenths of a degree, counter-clockwise
  LONG lfOrientation;  // tenths of a degree
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;
// Five LONGs take 20 bytes, eight BYTEs 8 and the face name 64, together 92 without padding.
static_assert(sizeof(LOGFONTW) == 92);

typedef struct tagTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  // Part of tmHeight, while external leading is not. The character height that a negative lfHeight
  // asks for is tmHeight - tmInternalLeading: 20 - 4 = 16 corresponds to lfHeight -16.
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICW, *PTEXTMETRICW, *LPTEXTMETRICW;

// Repeats the members of TEXTMETRICW in the same order before adding its own. Font enumeration
// passes this structure through a TEXTMETRICW pointer, so the two must stay in step.
typedef struct tagNEWTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
} NEWTEXTMETRICW, *PNEWTEXTMETRICW, *LPNEWTEXTMETRICW;

typedef struct tagFONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
} FONTSIGNATURE, *PFONTSIGNATURE;

typedef struct tagNEWTEXTMETRICEXW {
  NEWTEXTMETRICW ntmTm;
  FONTSIGNATURE ntmFontSig;
} NEWTEXTMETRICEXW;

typedef struct tagENUMLOGFONTEXW {
  // Must stay first: the enumeration callback receives a LOGFONTW pointer and casts it to reach
  // the names behind it.
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
  WCHAR elfScript[LF_FACESIZE];
} ENUMLOGFONTEXW, *LPENUMLOGFONTEXW;

// The enumeration passes an ENUMLOGFONTEXW and a NEWTEXTMETRICEXW through these pointers.
typedef int(CALLBACK* FONTENUMPROCW)(const LOGFONTW* lpelfe, const TEXTMETRICW* lpntme, DWORD FontType, LPARAM lParam);

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

typedef struct tagLOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;  // x is the width
  COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  // The distance from one row to the next, padding included. Step through rows with this and not
  // with the packed width: three 24-bit pixels fill 9 bytes, but a word-aligned row takes 10.
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// Object types (GetObjectType).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

#define HGDI_ERROR ((HGDIOBJ)(LONG_PTR)-1)
// With a 64-bit long this is the positive number 4294967295, so compare it with a DWORD; an int
// holding -1 would not match.
#define GDI_ERROR 0xFFFFFFFFL
#define CLR_INVALID 0xFFFFFFFF

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// Text alignment.
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Contains the TA_RIGHT bit, as TA_BASELINE contains TA_BOTTOM. Mask the whole group before
// comparing: align & TA_CENTER equals 6 for centred text and 2 for right-aligned text.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define GM_COMPATIBLE 1
#define GM_ADVANCED 2

#define ALTERNATE 1
#define WINDING 2

// ExtTextOutW options.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// Region results and combinations.
#define ERROR 0
// An empty region is a valid result; only 0 reports failure.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
// The first source minus the second, so here the order of the sources matters.
#define RGN_DIFF 4
#define RGN_COPY 5

// Further GetDeviceCaps values for raster contexts.
#define DT_RASDISPLAY 1
#define RC_BITBLT 1

extern "C" {
HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf);
HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color);
HBRUSH WINAPI CreateSolidBrush(COLORREF color);
HGDIOBJ WINAPI GetStockObject(int i);
// Returns the object that was selected before. Keep it and select it back before deleting the new
// one, because an object must not be deleted while a context still uses it.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
BOOL WINAPI DeleteObject(HGDIOBJ ho);
int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv);
DWORD WINAPI GetObjectType(HGDIOBJ h);
HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);

HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2);
// hrgnDst must already be a valid region; its old content is replaced, and it may also be one of
// the sources.
int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc);
int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn);
int WINAPI GetClipBox(HDC hdc, LPRECT lprect);

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
COLORREF WINAPI GetTextColor(HDC hdc);
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
COLORREF WINAPI GetBkColor(HDC hdc);
int WINAPI SetBkMode(HDC hdc, int mode);
int WINAPI GetBkMode(HDC hdc);
UINT WINAPI SetTextAlign(HDC hdc, UINT align);
UINT WINAPI GetTextAlign(HDC hdc);
COLORREF WINAPI SetDCPenColor(HDC hdc, COLORREF color);
COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF color);
int WINAPI SetGraphicsMode(HDC hdc, int iMode);
int WINAPI GetGraphicsMode(HDC hdc);
int WINAPI SetPolyFillMode(HDC hdc, int mode);

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL WINAPI LineTo(HDC hdc, int x, int y);
BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);

BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);
// The length c counts UTF-16 units and the string needs no terminator. When lpDx is given, it
// supplies the advance widths in place of the font's own.
BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                        const INT* lpDx);
BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl);
BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm);
int WINAPI GetTextFaceW(HDC hdc, int c, LPWSTR lpName);

BOOL WINAPI BeginPath(HDC hdc);
BOOL WINAPI EndPath(HDC hdc);
BOOL WINAPI AbortPath(HDC hdc);
// Stroking or filling uses up the path, so a StrokePath followed by FillPath finds nothing left to
// fill; StrokeAndFillPath does both at once.
BOOL WINAPI StrokePath(HDC hdc);
BOOL WINAPI FillPath(HDC hdc);
BOOL WINAPI StrokeAndFillPath(HDC hdc);

int WINAPI SaveDC(HDC hdc);
// A positive value names a state returned by SaveDC; a negative one counts back, -1 being the
// latest. States saved after the restored one are discarded.
BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC);

int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam, DWORD dwFlags);

HDC WINAPI CreateCompatibleDC(HDC hdc);
// Pass the context whose colours are wanted. A new memory context holds a 1 by 1 monochrome
// bitmap, so passing that one yields a monochrome bitmap.
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
}
