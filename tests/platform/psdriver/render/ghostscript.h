// Runs a job stream through Ghostscript: whether it printed without error and how many pages.
#pragma once

#include <filesystem>
#include <string>

struct GhostscriptResult {
  bool ok = false;     // exit status 0 and no PostScript error reported
  int pages = 0;       // pages shown
  std::string output;  // what Ghostscript said
};

bool GhostscriptAvailable();
// pngPattern (e.g. "/tmp/page%d.png"), when given, also renders the pages at 36 dpi.
GhostscriptResult RunGhostscript(const std::filesystem::path& job, const std::string& pngPattern = "");
