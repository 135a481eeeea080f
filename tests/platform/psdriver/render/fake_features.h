// A printer description for tests: features with options and selections, global attributes.
#pragma once

#include <map>

#include "psdriver/printer_features.h"

// Tests fill the two maps directly and the overrides read them on each call, so later changes show
// at once. Names come back in the maps' sorted order, not in the order of insertion.
class FakeFeatures final : public qvx::psdriver::PrinterFeatures {
 public:
  struct Feature {
    std::vector<std::string> options;
    std::string selected;
  };
  // The transparent comparator lets find take a string_view without building a string first.
  std::map<std::string, Feature, std::less<>> features;
  std::map<std::string, std::string, std::less<>> attributes;

  std::vector<std::string> Features() const override {
    std::vector<std::string> names;
    for (const auto& [name, feature] : features) names.push_back(name);
    return names;
  }
  // An unknown feature gives nullopt, a known one without options an empty list.
  std::optional<std::vector<std::string>> Options(std::string_view name) const override {
    const auto found = features.find(name);
    if (found == features.end()) return std::nullopt;
    return found->second.options;
  }
  // The selection is returned as stored, without a check that it is among the options.
  std::optional<std::string> Selected(std::string_view name) const override {
    const auto found = features.find(name);
    if (found == features.end()) return std::nullopt;
    return found->second.selected;
  }
  std::optional<std::string> GlobalAttribute(std::string_view name) const override {
    const auto found = attributes.find(name);
    if (found == attributes.end()) return std::nullopt;
    return found->second;
  }
  std::vector<std::string> GlobalAttributes() const override {
    std::vector<std::string> names;
    for (const auto& [name, value] : attributes) names.push_back(name);
    return names;
  }
};
