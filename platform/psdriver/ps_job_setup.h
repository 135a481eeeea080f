// What the PostScript writer needs to know about a job before its first byte: the medium, the
// layout and the printer features the device mode selects.
#pragma once

#include <string>
#include <vector>

namespace qvx::psdriver {

// One selected printer feature and the PostScript that selects it on the printer.
struct FeatureCode {
  std::string keyword;  // without the asterisk: "PageSize", "Duplex"
  std::string option;
  std::string code;
};

struct PsJobSetup {
  std::string title;    // document name, in the ANSI code page
  std::string forUser;  // who the job is for, in the ANSI code page
  double sheetWidth = 612;  // the medium in points, portrait
  double sheetHeight = 792;
  // The part of the sheet the printer can mark, in points from its bottom left, portrait.
  double imageableLeft = 0;
  double imageableBottom = 0;
  double imageableRight = 612;
  double imageableTop = 792;
  int resolution = 600;  // dots per inch
  bool landscape = false;
  int copies = 1;
  bool collate = false;
  int pagesPerSheet = 1;  // 1, 2, 4, 6, 9 or 16
  bool booklet = false;   // two pages per sheet, laid out like 2-up
  std::vector<FeatureCode> features;  // in the order they are sent
};

}  // namespace qvx::psdriver
