// Documents for qvx print: a DSC PostScript file split into its prolog, setup and pages (as byte
// ranges, so a long document is never held in memory), and PDF converted to PostScript first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qvx {

struct ByteRange {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

struct PostScriptDocument {
  std::filesystem::path file;  // the PostScript read (for a PDF, its conversion)
  ByteRange prolog;            // everything between the header and the first page that is not setup
  ByteRange setup;
  std::vector<ByteRange> pages;  // each without its %%Page: line
};

struct PaperSize {
  double width = 0;  // points
  double height = 0;
};

// Reads path as PostScript, or converts a PDF into workDir first, its pages fitted to the paper.
// Throws qvx::Failure naming the document when it cannot be read or is neither PostScript nor PDF.
PostScriptDocument OpenDocument(const std::filesystem::path& path, const std::filesystem::path& workDir,
                                PaperSize paper);

}  // namespace qvx
