#include "uel_filter.h"

#include <algorithm>

namespace qvx {
namespace {

constexpr std::string_view kUel = "\x1b%-12345X";
constexpr std::string_view kPjl = "@PJL";

// True when text is a start of word, so more bytes are needed to tell.
bool CutShort(std::string_view text, std::string_view word) {
  return text.size() < word.size() && word.substr(0, text.size()) == text;
}

}  // namespace

std::string UelFilter::Pass(std::string_view piece) {
  std::string text = std::move(held_);
  text.append(piece);
  held_.clear();
  std::string out;
  out.reserve(text.size());
  const std::string_view all(text);
  size_t i = 0;
  while (i < all.size()) {
    const std::string_view rest = all.substr(i);
    if (inPjl_ && lineStart_) {
      if (CutShort(rest, kPjl)) break;
      if (rest.substr(0, kPjl.size()) != kPjl) {
        inPjl_ = false;
        continue;
      }
      lineStart_ = false;
    }
    if (inPjl_) {
      const size_t end = rest.find('\n');
      if (end == std::string_view::npos) return out;  // the rest of the PJL line is dropped
      i += end + 1;
      lineStart_ = true;
      continue;
    }
    if (rest.front() != kUel.front()) {
      const size_t escape = std::min(rest.find(kUel.front()), rest.size());
      out.append(rest.substr(0, escape));
      i += escape;
      continue;
    }
    if (CutShort(rest, kUel)) break;
    if (rest.substr(0, kUel.size()) == kUel) {
      // A blank where it stood, so that the bytes around it cannot join into another one.
      out.push_back(' ');
      i += kUel.size();
      inPjl_ = true;
      lineStart_ = true;
      continue;
    }
    out.push_back(rest.front());
    ++i;
  }
  held_.assign(all.substr(i));
  return out;
}

std::string UelFilter::Finish() {
  std::string rest = inPjl_ ? std::string() : std::move(held_);
  held_.clear();
  inPjl_ = false;
  lineStart_ = true;
  return rest;
}

}  // namespace qvx
