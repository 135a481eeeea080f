// Ghostscript for the tests: runs a job or document through it (-dSAFER, batch, no pauses), with
// the options that pick the device and output; and the count of pages a job shows.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct GhostscriptResult {
  bool ok = false;     // exit status 0 and no PostScript error reported
  int pages = 0;       // pages shown (RunGhostscript only)
  std::string output;  // what Ghostscript said
};

// Whether a gs program is on the PATH; tests that need it skip without it.
bool GhostscriptAvailable();

// Runs gs with `options` (device, resolution, output file) on `input`.
GhostscriptResult Ghostscript(const std::vector<std::string>& options, const std::filesystem::path& input);

// Whether the job prints and how many pages it shows; pngPattern (e.g. "/tmp/page%d.png"), when
// given, also renders the pages at 36 dpi.
GhostscriptResult RunGhostscript(const std::filesystem::path& job, const std::string& pngPattern = "");
