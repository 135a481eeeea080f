// qvx preferences --show, as a user runs it: the stored preferences of one printer in three parts,
// each field once, under the names the driver and the plug-in give them.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "qvx_run_support.h"

namespace {

using qvx::test::RunQvx;
using qvx::test::TempDir;

// Built from this source file's own path, so the test reads the PPD in the source tree, not an
// installed copy.
const std::filesystem::path kPrinters = std::filesystem::path(__FILE__).parent_path() / "../../../printers";

// Splits each line at its first " = ", so "dmCopies = 1" gives {"dmCopies", "1"} and a value may
// itself contain " = ". A vector keeps the printed order and any duplicates, which the caller
// checks.
std::vector<std::pair<std::string, std::string>> Lines(const std::string& out) {
  std::vector<std::pair<std::string, std::string>> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t equals = line.find(" = ");
    EXPECT_NE(std::string::npos, equals) << line;
    // A malformed line has already failed the test above; skipping it lets the remaining lines
    // still be checked.
    if (equals != std::string::npos) lines.emplace_back(line.substr(0, equals), line.substr(equals + 3));
  }
  return lines;
}

TEST(PreferencesCommand, ShowListsPublicFieldsThenFeaturesThenPluginSettings) {
  TempDir root;
  ASSERT_EQ(0, RunQvx(root.path(), {"printer", "add", "Demo", "--ppd", (kPrinters / "quorvex-demo.ppd").string()}).status);
  const qvx::test::RunResult shown = RunQvx(root.path(), {"preferences", "-P", "Demo", "--show"});
  ASSERT_EQ(0, shown.status) << shown.err;
  const auto lines = Lines(shown.out);

  std::map<std::string, std::string> values;
  std::map<std::string, size_t> position;
  for (size_t i = 0; i < lines.size(); ++i) {
    // emplace refuses a name already present, which is how a field listed twice shows up.
    EXPECT_TRUE(values.emplace(lines[i].first, lines[i].second).second) << "listed twice: " << lines[i].first;
    position[lines[i].first] = i;
  }
  const struct {
    const char* name;
    const char* value;
  } expected[] = {
      {"dmDeviceName", "Demo"}, {"dmPaperSize", "1"}, {"dmFormName", "Letter"}, {"dmCopies", "1"},
      {"PageSize", "Letter"},   {"%PagePerSheet", "1"}, {"OutputOrder", "Normal"}, {"FaxCard", "True"},
      {"dwVersion", "10"},      {"outputOption", "0"},  {"watermarkFirst.fontFace", "Arial"},
  };
  // A field missing from the output reads as an empty string here and fails the comparison.
  for (const auto& field : expected) EXPECT_EQ(field.value, values[field.name]) << field.name;
  // One pair of names straddles each boundary between the three parts.
  EXPECT_LT(position["dmPanningHeight"], position["FaxCard"]);
  EXPECT_LT(position["%PagePerSheet"], position["dwSize"]);
}

// No printer is added to this root, so a name that matches nothing exits with 1, while leaving out
// -P exits with 2.
TEST(PreferencesCommand, UnknownPrinterAndMissingPrinterAreRefused) {
  TempDir root;
  const qvx::test::RunResult unknown = RunQvx(root.path(), {"preferences", "-P", "Nowhere", "--show"});
  EXPECT_EQ(1, unknown.status);
  EXPECT_NE(std::string::npos, unknown.err.find("Nowhere")) << unknown.err;
  EXPECT_EQ(2, RunQvx(root.path(), {"preferences", "--show"}).status);
}

}  // namespace
