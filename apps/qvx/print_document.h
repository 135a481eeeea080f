// Documents for qvx print: PostScript split into its prolog, setup and pages (as byte ranges, so a
// long document is never held in memory), PDF converted to PostScript first, and PostScript whose
// structure cannot be trusted paged by the interpreter first.
#pragma once

#include <filesystem>

#include "document_kind.h"
#include "dsc_scanner.h"

namespace qvx {

struct PostScriptDocument {
  std::filesystem::path file;  // the PostScript read (for a PDF or an untrusted file, its conversion)
  DscStructure structure;      // trusted
};

// The document's kind from its first bytes. Throws qvx::Failure naming the document when it
// cannot be read.
Recognised RecogniseDocument(const std::filesystem::path& path);

// Reads a PostScript or PDF document, converting it into workDir when needed; paper is the page
// size a document that asks for none is drawn on. Throws qvx::Failure naming the document when it
// cannot be read or converted.
PostScriptDocument OpenDocument(const std::filesystem::path& path, const Recognised& kind,
                                const std::filesystem::path& workDir, PaperSize paper);

}  // namespace qvx
