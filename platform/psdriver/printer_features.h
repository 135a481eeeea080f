// What the render side asks of the printer description for one device: its features, their
// options, the option the job's device mode selects, and the description's global attributes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvx::psdriver {

class PrinterFeatures {
 public:
  virtual ~PrinterFeatures() = default;
  // Feature keywords without the asterisk, the synthesised "%PagePerSheet" included.
  virtual std::vector<std::string> Features() const = 0;
  // The options of a feature, or nothing when the printer has no such feature.
  virtual std::optional<std::vector<std::string>> Options(std::string_view feature) const = 0;
  // The option the job selects for a feature, or nothing when it has no such feature.
  virtual std::optional<std::string> Selected(std::string_view feature) const = 0;
  // A global attribute's value ("NickName", "LanguageLevel", ...), or nothing.
  virtual std::optional<std::string> GlobalAttribute(std::string_view name) const = 0;
  virtual std::vector<std::string> GlobalAttributes() const = 0;
};

}  // namespace qvx::psdriver
