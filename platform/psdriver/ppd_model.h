// The printer description (PPD) as the core driver sees it: features with their options and
// defaults, global attributes, page sizes with their imageable areas, and each option's PostScript
// code for the document setup. Read through libcups once, then kept compiled beside a description
// of the state root; the model itself is immutable and may be shared between threads. Internal to
// the platform.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvx::psdriver {

// The feature the core driver adds to every description: pages per sheet, printed by its own N-up
// prolog rather than by code from the description.
inline constexpr std::string_view kPagePerSheetFeature = "%PagePerSheet";

// Keywords of the features the public device mode mirrors.
inline constexpr std::string_view kPageSizeFeature = "PageSize";
inline constexpr std::string_view kDuplexFeature = "Duplex";
inline constexpr std::string_view kResolutionFeature = "Resolution";
inline constexpr std::string_view kInputSlotFeature = "InputSlot";
inline constexpr std::string_view kColorModelFeature = "ColorModel";
inline constexpr std::string_view kOutputOrderFeature = "OutputOrder";

// Where an option's code goes in the job (the description's *OrderDependency section).
enum class CodeSection { Any, Exit, Prolog, Document, Page, Jcl };

struct PpdOption {
  std::string keyword;
  std::string text;  // the translation string, or the keyword when there is none
  std::string code;  // PostScript (or PJL for Jcl) to select it; empty for synthesized options

  bool operator==(const PpdOption&) const = default;
};

struct PpdFeature {
  std::string keyword;
  std::string text;
  std::string defaultOption;  // keyword of the description's default (the first option if none)
  std::vector<PpdOption> options;
  bool installable = false;  // declared in the InstallableOptions group
  bool synthesized = false;  // added by the core driver (kPagePerSheetFeature)
  CodeSection section = CodeSection::Any;
  float order = 0;  // *OrderDependency order, for sorting the setup code

  const PpdOption* FindOption(std::string_view keyword) const;
  bool operator==(const PpdFeature&) const = default;
};

// Dimensions in PostScript points (1/72 inch), origin at the bottom left of the sheet.
struct PpdPageSize {
  std::string keyword;
  float width = 0;
  float length = 0;
  float left = 0;  // imageable area
  float bottom = 0;
  float right = 0;
  float top = 0;

  bool operator==(const PpdPageSize&) const = default;
};

// Which version of a description file a model was read from.
struct PpdStamp {
  std::uint64_t size = 0;
  std::int64_t writtenNs = 0;  // modification time, in nanoseconds

  bool operator==(const PpdStamp&) const = default;
};

class PpdModel {
 public:
  // Null when the file cannot be read or is not a printer description.
  // Read once per process while the file stays the same (its time and size): every device mode
  // and every job of a process asks for its printer's description. A description below the state
  // root (an installed driver's) is compiled beside it on its first reading (file + kCompiledSuffix)
  // and read from there by later processes while the description stays the same, so that a job
  // neither parses it again nor loads libcups.
  static std::shared_ptr<const PpdModel> Open(const std::filesystem::path& file);

  static constexpr std::string_view kCompiledSuffix = ".compiled";
  // The compiled form of the model read from the description `stamp` names (ppd_compiled.cpp).
  std::string Compile(const PpdStamp& stamp) const;
  // The model back from its compiled form for `file`; null when the bytes are damaged, of another
  // version of this format, or compiled from another version of the description.
  static std::shared_ptr<const PpdModel> FromCompiled(std::string_view bytes, const std::filesystem::path& file,
                                                      const PpdStamp& stamp);

  const std::filesystem::path& File() const { return file_; }

  // In the description's order, kPagePerSheetFeature last.
  const std::vector<PpdFeature>& Features() const { return features_; }
  // Keywords compare exactly, as the description spells them.
  const PpdFeature* FindFeature(std::string_view keyword) const;

  // A main keyword's value ("NickName", "ModelName", "Manufacturer", "LanguageLevel", "PCFileName",
  // "ColorDevice", ...), quotes removed; nothing when the description has no such keyword.
  std::optional<std::string> GlobalAttribute(std::string_view name) const;
  // Names of the global attributes, in the order the description gives them, each once.
  const std::vector<std::string>& GlobalAttributeNames() const { return attributeNames_; }

  const std::vector<PpdPageSize>& PageSizes() const { return pageSizes_; }
  const PpdPageSize* FindPageSize(std::string_view keyword) const;

  // Highest resolution of an option keyword such as "600dpi" or "600x1200dpi" (x, y); nothing when
  // the keyword does not have that form.
  static std::optional<std::pair<int, int>> ParseResolution(std::string_view keyword);

  bool operator==(const PpdModel&) const = default;

 private:
  PpdModel() = default;
  // Through libcups.
  static std::shared_ptr<const PpdModel> Read(const std::filesystem::path& file);

  std::filesystem::path file_;
  std::vector<PpdFeature> features_;
  std::vector<std::pair<std::string, std::string>> attributes_;
  std::vector<std::string> attributeNames_;
  std::vector<PpdPageSize> pageSizes_;
};

}  // namespace qvx::psdriver
