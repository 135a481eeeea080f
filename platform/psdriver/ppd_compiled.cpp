// The compiled form of a printer description: the model's fields in order, numbers as
// little-endian fixed-size integers (floats by their bits), strings and lists after their length;
// ahead of them a tag with the format's version and the description's size and time, behind them a
// checksum of everything before it, so that a damaged or half-written file reads as none at all.
#include <bit>
#include <cstring>

#include "psdriver/ppd_model.h"

namespace qvx::psdriver {

namespace {

// Stands at the start of the bytes and is compared exactly. A change to the order or form of the
// fields needs a new number here, or files in the old layout would be read as the new one.
constexpr std::string_view kTag = "qvx compiled printer description 1\n";

// 64-bit FNV-1a.
std::uint64_t Checksum(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001b3ull;
  return hash;
}

class Writer {
 public:
  void Number(std::uint64_t value) {
    // Written byte by byte, lowest first, so the result does not depend on the machine's byte
    // order: 258 becomes 2, 1 and six zero bytes.
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<char>(value >> (8 * i)));
  }
  void Real(float value) { Number(std::bit_cast<std::uint32_t>(value)); }
  void Text(std::string_view text) {
    // The length comes first, so a text may hold any byte, including zero: "A4" takes 8 + 2 = 10
    // bytes.
    Number(text.size());
    bytes_.append(text);
  }
  std::string Finish() {
    // The checksum is computed before Number appends it, so it covers the tag and all fields but
    // not itself. The buffer is then moved out, so the writer is finished after this call.
    Number(Checksum(bytes_));
    return std::move(bytes_);
  }

 private:
  std::string bytes_{kTag};
};

// Every read past the end, and every count larger than the bytes left could hold, fails the whole.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  bool Number(std::uint64_t& value) {
    if (rest_.size() < 8) return false;
    value = 0;
    // Without the step through unsigned char, a byte such as 0xFF could be sign-extended and set
    // all the higher bits of the value.
    for (int i = 0; i < 8; ++i) value |= std::uint64_t(static_cast<unsigned char>(rest_[i])) << (8 * i);
    rest_.remove_prefix(8);
    return true;
  }
  bool Real(float& value) {
    std::uint64_t bits = 0;
    // A float fills only the lower four of the eight bytes; anything in the upper four is refused.
    if (!Number(bits) || bits > UINT32_MAX) return false;
    value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    return true;
  }
  bool Flag(bool& value) {
    std::uint64_t number = 0;
    if (!Number(number) || number > 1) return false;
    value = number == 1;
    return true;
  }
  bool Text(std::string& text) {
    std::uint64_t size = 0;
    // Compared with what is left after the length itself, before anything is copied, so an
    // oversized length causes neither an overrun nor a huge allocation.
    if (!Number(size) || size > rest_.size()) return false;
    text.assign(rest_.substr(0, size));
    rest_.remove_prefix(size);
    return true;
  }
  // A list's length; each element takes at least 8 bytes.
  bool Count(std::uint64_t& count) { return Number(count) && count <= rest_.size() / 8; }
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

}  // namespace

// The order of these calls is the format: FromCompiled reads the same fields in the same order, so
// the two must change together. Each list is preceded by its count, and the options are nested
// inside their feature.
std::string PpdModel::Compile(const PpdStamp& stamp) const {
  Writer out;
  out.Number(stamp.size);
  out.Number(static_cast<std::uint64_t>(stamp.writtenNs));
  out.Number(features_.size());
  for (const PpdFeature& feature : features_) {
    out.Text(feature.keyword);
    out.Text(feature.text);
    out.Text(feature.defaultOption);
    out.Number(feature.installable);
    out.Number(feature.synthesized);
    out.Number(static_cast<std::uint64_t>(feature.section));
    out.Real(feature.order);
    out.Number(feature.options.size());
    for (const PpdOption& option : feature.options) {
      out.Text(option.keyword);
      out.Text(option.text);
      out.Text(option.code);
    }
  }
  out.Number(attributes_.size());
  for (const auto& [name, value] : attributes_) {
    out.Text(name);
    out.Text(value);
  }
  out.Number(attributeNames_.size());
  for (const std::string& name : attributeNames_) out.Text(name);
  out.Number(pageSizes_.size());
  for (const PpdPageSize& size : pageSizes_) {
    out.Text(size.keyword);
    for (const float value : {size.width, size.length, size.left, size.bottom, size.right, size.top}) out.Real(value);
  }
  return out.Finish();
}

std::shared_ptr<const PpdModel> PpdModel::FromCompiled(std::string_view bytes, const std::filesystem::path& file,
                                                       const PpdStamp& stamp) {
  // The length test comes first because the subtractions below would wrap around for input shorter
  // than a tag and a checksum.
  if (bytes.size() < kTag.size() + 8 || !bytes.starts_with(kTag)) return nullptr;
  std::uint64_t checksum = 0;
  Reader trailer(bytes.substr(bytes.size() - 8));
  if (!trailer.Number(checksum) || checksum != Checksum(bytes.substr(0, bytes.size() - 8))) return nullptr;
  // What remains for reading lies between the tag and the checksum.
  Reader in(bytes.substr(kTag.size(), bytes.size() - kTag.size() - 8));

  std::uint64_t size = 0, written = 0, count = 0;
  // A description whose size or time has changed no longer matches, and its compiled form is
  // dropped. The time goes through an unsigned number and back unchanged, even when negative.
  if (!in.Number(size) || !in.Number(written) || PpdStamp{size, static_cast<std::int64_t>(written)} != stamp)
    return nullptr;
  std::shared_ptr<PpdModel> model(new PpdModel());
  // The path is not part of the compiled bytes; it comes from the caller.
  model->file_ = file;
  if (!in.Count(count)) return nullptr;
  // Count has already limited this by the bytes left: with 80 bytes remaining, at most 10 elements
  // are allocated.
  model->features_.resize(count);
  for (PpdFeature& feature : model->features_) {
    std::uint64_t section = 0, options = 0;
    // Jcl is taken as the highest section value, so an enumerator added after it would be refused
    // here until this limit is raised. The value is checked before it is cast to the enumeration.
    if (!in.Text(feature.keyword) || !in.Text(feature.text) || !in.Text(feature.defaultOption) ||
        !in.Flag(feature.installable) || !in.Flag(feature.synthesized) || !in.Number(section) ||
        section > static_cast<std::uint64_t>(CodeSection::Jcl) || !in.Real(feature.order) || !in.Count(options))
      return nullptr;
    feature.section = static_cast<CodeSection>(section);
    feature.options.resize(options);
    for (PpdOption& option : feature.options)
      if (!in.Text(option.keyword) || !in.Text(option.text) || !in.Text(option.code)) return nullptr;
  }
  if (!in.Count(count)) return nullptr;
  model->attributes_.resize(count);
  for (auto& [name, value] : model->attributes_)
    if (!in.Text(name) || !in.Text(value)) return nullptr;
  if (!in.Count(count)) return nullptr;
  model->attributeNames_.resize(count);
  for (std::string& name : model->attributeNames_)
    if (!in.Text(name)) return nullptr;
  if (!in.Count(count)) return nullptr;
  model->pageSizes_.resize(count);
  for (PpdPageSize& page : model->pageSizes_)
    if (!in.Text(page.keyword) || !in.Real(page.width) || !in.Real(page.length) || !in.Real(page.left) ||
        !in.Real(page.bottom) || !in.Real(page.right) || !in.Real(page.top))
      return nullptr;
  // Bytes left over mean that the fields were not laid out as expected, so the whole is refused
  // even though each read succeeded.
  return in.AtEnd() ? model : nullptr;
}

}  // namespace qvx::psdriver
