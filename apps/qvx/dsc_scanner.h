// The document splitter of qvx print: finds the prolog, setup and pages of a PostScript document
// by its structure comments, as byte ranges, and says whether that structure can be trusted. A
// document whose comments do not add up (no page comments, pages after the trailer, documents
// one after another, an embedded document without its end, binary sections whose bytes may look
// like comments) is not cut by them: the caller prints it whole, as the interpreter pages it.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace qvx {

struct ByteRange {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

struct PaperSize {
  double width = 0;  // points
  double height = 0;
  bool operator==(const PaperSize&) const = default;
};

struct DscPage {
  ByteRange range;                  // the page's bytes after its %%Page: line
  std::optional<PaperSize> media;  // its %%PageMedia, when the document names that medium's size
};

struct DscStructure {
  bool trusted = false;
  ByteRange prolog;  // after the header comments, up to the setup (or the first page)
  ByteRange setup;   // after %%BeginSetup, up to the first page
  std::vector<DscPage> pages;
  std::optional<PaperSize> media;  // the first size of %%DocumentMedia
};

// Scans the bytes [begin, end) of in. Lines end in LF, CR LF or CR.
DscStructure ScanDsc(std::istream& in, std::uint64_t begin, std::uint64_t end);

}  // namespace qvx
