// The plug-in's private device-mode section: one fixed-size binary record that the core driver
// keeps behind every public device mode and that both plug-ins read. Its layout is a stored and
// exchanged format, so every size and offset is pinned below.
#pragma once

#include <printoem.h>

#include <cstddef>
#include <type_traits>

inline constexpr DWORD DEVMODE_SIZE = 7648;
inline constexpr DWORD DEVMODE_VERSION = 10;
// The four-character value 'QRVX': Q is the most significant byte, so memory reads X, V, R, Q.
inline constexpr DWORD DEVMODE_SIGNATURE = (DWORD{'Q'} << 24) | (DWORD{'R'} << 16) | (DWORD{'V'} << 8) | DWORD{'X'};

// Where the job goes and how it is held. The record may carry any 32-bit value here until it is
// validated.
enum class OutputOption : DWORD {
  Printer = 0,
  File = 1,
  Eps = 2,
  Fax = 3,
  ConfidentialPrint = 4,
  ReservePrint = 5,
  RepeatPrint = 6,
  VerifyPrint = 7,
};

// One watermark; also the bytes stored per watermark in the user's watermark library.
struct WatermarkSpec {
  WCHAR name[128];
  WCHAR text[128];
  double angle;  // degrees, counter-clockwise
  COLORREF color;
  WCHAR fontFace[64];
  LONG fontSize;     // points
  DWORD fontStyle;   // 0 regular, 1 italic, 2 bold, 3 bold italic
  DWORD effects;     // bit 0 strikeout, bit 1 underline, bit 2 outline
  WORD intensity;    // percent of full colour, 1 to 100
  DWORD position;    // placement code 0 to 8
  BYTE unitsInches;  // unit of the offsets: 1 inches, 0 millimetres
  double offsetVertical;
  double offsetHorizontal;
  DWORD charSet;  // the low byte is the font character set
  BOOL dynamicText;
};

struct FaxCoverInfo {
  WCHAR recipientFax[128];
  WCHAR stationId[128];
  WORD resolution;  // 0 (fine) is the only value
  BOOL sendCoverPage;
  WCHAR recipientName[128];
  WCHAR senderName[128];
  WCHAR senderCompany[128];
  WCHAR senderAddress[256];
  WCHAR reservedText[256];  // carried with the record, never shown or printed
  WCHAR senderFax[64];
  WCHAR senderVoice[64];
  WCHAR senderEmail[64];
  WCHAR comments[1024];
  DWORD coverParts;  // bit 0 recipient, bit 1 sender, bit 2 comments
};

struct ColorSettings {
  DWORD correction;
  DWORD rgbImages;
  DWORD rgbText;
  DWORD rgbGraphics;
  DWORD cmykImages;
  DWORD cmykText;
  DWORD cmykGraphics;
  DWORD balanceOn;
  LONG balanceCyan;
  LONG balanceMagenta;
  LONG balanceYellow;
  LONG balanceBlack;
  DWORD tintwise;
};

// The record begins with the fields of the platform's OEM_DMEXTRAHEADER. Sections handed in by
// the host must be aligned for this type (8 bytes: the watermark records hold doubles).
struct PluginDevmode {
  DWORD dwSize;
  DWORD dwSignature;
  DWORD dwVersion;
  BOOL watermarksOn;
  DWORD watermarkOrder;  // 0 none, 1 all pages, 2 odd/even, 3 first/other
  BOOL watermarkOverPage;
  WatermarkSpec watermarkFirst;
  WatermarkSpec watermarkOther;
  BOOL rotate180;
  OutputOption outputOption;
  WORD pageSizePolicy;
  WCHAR outputFilePath[512];
  WCHAR holdUserName[25];
  WCHAR holdPin[5];
  BOOL blockPostScriptEscapes;
  BOOL watermarkMarginAdjust;
  BOOL accountNumberOn;
  WCHAR accountNumber[17];
  BOOL suppressOutput;
  FaxCoverInfo faxCover;
  ColorSettings color;
  BOOL keepDuplicateHeldJobs;
  BOOL watermarkByEscape;
  WCHAR profileName[128];
  DWORD profileApplied;
};

static_assert(std::is_standard_layout_v<PluginDevmode> && std::is_trivially_copyable_v<PluginDevmode>);

static_assert(sizeof(WatermarkSpec) == 704);
static_assert(offsetof(WatermarkSpec, name) == 0);
static_assert(offsetof(WatermarkSpec, text) == 256);
static_assert(offsetof(WatermarkSpec, angle) == 512);
static_assert(offsetof(WatermarkSpec, color) == 520);
static_assert(offsetof(WatermarkSpec, fontFace) == 524);
static_assert(offsetof(WatermarkSpec, fontSize) == 652);
static_assert(offsetof(WatermarkSpec, fontStyle) == 656);
static_assert(offsetof(WatermarkSpec, effects) == 660);
static_assert(offsetof(WatermarkSpec, intensity) == 664);
static_assert(offsetof(WatermarkSpec, position) == 668);
static_assert(offsetof(WatermarkSpec, unitsInches) == 672);
static_assert(offsetof(WatermarkSpec, offsetVertical) == 680);
static_assert(offsetof(WatermarkSpec, offsetHorizontal) == 688);
static_assert(offsetof(WatermarkSpec, charSet) == 696);
static_assert(offsetof(WatermarkSpec, dynamicText) == 700);

static_assert(sizeof(FaxCoverInfo) == 4748);
static_assert(offsetof(FaxCoverInfo, recipientFax) == 0);
static_assert(offsetof(FaxCoverInfo, stationId) == 256);
static_assert(offsetof(FaxCoverInfo, resolution) == 512);
static_assert(offsetof(FaxCoverInfo, sendCoverPage) == 516);
static_assert(offsetof(FaxCoverInfo, recipientName) == 520);
static_assert(offsetof(FaxCoverInfo, senderName) == 776);
static_assert(offsetof(FaxCoverInfo, senderCompany) == 1032);
static_assert(offsetof(FaxCoverInfo, senderAddress) == 1288);
static_assert(offsetof(FaxCoverInfo, reservedText) == 1800);
static_assert(offsetof(FaxCoverInfo, senderFax) == 2312);
static_assert(offsetof(FaxCoverInfo, senderVoice) == 2440);
static_assert(offsetof(FaxCoverInfo, senderEmail) == 2568);
static_assert(offsetof(FaxCoverInfo, comments) == 2696);
static_assert(offsetof(FaxCoverInfo, coverParts) == 4744);

static_assert(sizeof(ColorSettings) == 52);
static_assert(offsetof(ColorSettings, correction) == 0);
static_assert(offsetof(ColorSettings, rgbImages) == 4);
static_assert(offsetof(ColorSettings, rgbText) == 8);
static_assert(offsetof(ColorSettings, rgbGraphics) == 12);
static_assert(offsetof(ColorSettings, cmykImages) == 16);
static_assert(offsetof(ColorSettings, cmykText) == 20);
static_assert(offsetof(ColorSettings, cmykGraphics) == 24);
static_assert(offsetof(ColorSettings, balanceOn) == 28);
static_assert(offsetof(ColorSettings, balanceCyan) == 32);
static_assert(offsetof(ColorSettings, balanceMagenta) == 36);
static_assert(offsetof(ColorSettings, balanceYellow) == 40);
static_assert(offsetof(ColorSettings, balanceBlack) == 44);
static_assert(offsetof(ColorSettings, tintwise) == 48);

static_assert(sizeof(PluginDevmode) == DEVMODE_SIZE);
static_assert(offsetof(PluginDevmode, dwSize) == offsetof(OEM_DMEXTRAHEADER, dwSize));
static_assert(offsetof(PluginDevmode, dwSignature) == offsetof(OEM_DMEXTRAHEADER, dwSignature));
static_assert(offsetof(PluginDevmode, dwVersion) == offsetof(OEM_DMEXTRAHEADER, dwVersion));
static_assert(offsetof(PluginDevmode, watermarksOn) == sizeof(OEM_DMEXTRAHEADER));
static_assert(offsetof(PluginDevmode, watermarkOrder) == 16);
static_assert(offsetof(PluginDevmode, watermarkOverPage) == 20);
static_assert(offsetof(PluginDevmode, watermarkFirst) == 24);
static_assert(offsetof(PluginDevmode, watermarkOther) == 728);
static_assert(offsetof(PluginDevmode, rotate180) == 1432);
static_assert(offsetof(PluginDevmode, outputOption) == 1436);
static_assert(offsetof(PluginDevmode, pageSizePolicy) == 1440);
static_assert(offsetof(PluginDevmode, outputFilePath) == 1442);
static_assert(offsetof(PluginDevmode, holdUserName) == 2466);
static_assert(offsetof(PluginDevmode, holdPin) == 2516);
static_assert(offsetof(PluginDevmode, blockPostScriptEscapes) == 2528);
static_assert(offsetof(PluginDevmode, watermarkMarginAdjust) == 2532);
static_assert(offsetof(PluginDevmode, accountNumberOn) == 2536);
static_assert(offsetof(PluginDevmode, accountNumber) == 2540);
static_assert(offsetof(PluginDevmode, suppressOutput) == 2576);
static_assert(offsetof(PluginDevmode, faxCover) == 2580);
static_assert(offsetof(PluginDevmode, color) == 7328);
static_assert(offsetof(PluginDevmode, keepDuplicateHeldJobs) == 7380);
static_assert(offsetof(PluginDevmode, watermarkByEscape) == 7384);
static_assert(offsetof(PluginDevmode, profileName) == 7388);
static_assert(offsetof(PluginDevmode, profileApplied) == 7644);
