/*
 * Turns a printer description into an immutable model and shares that model within the process
 * while the file's size and time stay the same. Open looks in the process's cache first, then, for
 * a description below the state root, in the compiled copy beside it, and only then parses through
 * libcups; a fresh parse of such a description is compiled for later processes. Parsing copies
 * what it keeps, so a finished model needs nothing from libcups. The finders scan in order for an
 * exact match and return pointers into the model, valid only while it lives.
 */
#include "psdriver/ppd_model.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdint>
#include <map>
#include <mutex>

#include "base/cache_file.h"
#include "base/state_root.h"

// The description reader of libcups is the one the platform offers for PPD files; its functions
// are marked as superseded by the network printing API, which does not read files.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace qvx::psdriver {

namespace {

struct PpdCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};

CodeSection SectionOf(ppd_section_t section) {
  switch (section) {
    case PPD_ORDER_EXIT: return CodeSection::Exit;
    case PPD_ORDER_PROLOG: return CodeSection::Prolog;
    case PPD_ORDER_DOCUMENT: return CodeSection::Document;
    case PPD_ORDER_PAGE: return CodeSection::Page;
    case PPD_ORDER_JCL: return CodeSection::Jcl;
    default: return CodeSection::Any;
  }
}

PpdFeature FeatureOf(const ppd_option_t& option, bool installable) {
  PpdFeature feature;
  feature.keyword = option.keyword;
  feature.text = option.text[0] != 0 ? option.text : option.keyword;
  feature.installable = installable;
  feature.section = SectionOf(option.section);
  feature.order = option.order;
  for (int i = 0; i < option.num_choices; ++i) {
    const ppd_choice_t& choice = option.choices[i];
    feature.options.push_back(PpdOption{choice.choice, choice.text[0] != 0 ? choice.text : choice.choice,
                                        choice.code != nullptr ? choice.code : ""});
  }
  // The declared default may not be among the choices; the first choice then stands in, so
  // FindOption(defaultOption) succeeds whenever there are options. Without options the declared
  // name stays.
  feature.defaultOption = option.defchoice;
  if (feature.FindOption(feature.defaultOption) == nullptr && !feature.options.empty())
    feature.defaultOption = feature.options.front().keyword;
  return feature;
}

// A group's own options come before those of its subgroups, and subgroups at any depth take over
// the installable mark of the outermost group.
void AddGroup(std::vector<PpdFeature>& features, const ppd_group_t& group, bool installable) {
  for (int i = 0; i < group.num_options; ++i) features.push_back(FeatureOf(group.options[i], installable));
  for (int i = 0; i < group.num_subgroups; ++i) AddGroup(features, group.subgroups[i], installable);
}

// A description of the state root: an installed driver's, which this platform's programs keep.
bool InstalledDescription(const std::filesystem::path& file) {
  const std::string root = base::StateRoot().lexically_normal().string();
  const std::string path = file.lexically_normal().string();
  // The character after the root must be a separator: with the root /var/qvx, /var/qvx/a.ppd is
  // below it but /var/qvx2/a.ppd is not. The size test comes first so that the index stays within
  // the path. The paths are compared as text, without following links.
  return path.size() > root.size() && path.starts_with(root) && (root.ends_with('/') || path[root.size()] == '/');
}

std::filesystem::path CompiledFile(const std::filesystem::path& file) {
  return file.string() + std::string(PpdModel::kCompiledSuffix);
}

std::shared_ptr<const PpdModel> ReadCompiled(const std::filesystem::path& file, const PpdStamp& stamp) {
  return PpdModel::FromCompiled(base::ReadCacheFile(CompiledFile(file)), file, stamp);
}

PpdFeature PagePerSheetFeature() {
  PpdFeature feature;
  feature.keyword = kPagePerSheetFeature;
  feature.text = "Pages per Sheet";
  feature.synthesized = true;
  feature.section = CodeSection::Page;
  for (const char* keyword : {"1", "2", "4", "6", "9", "16", "Booklet"})
    feature.options.push_back(PpdOption{keyword, keyword, ""});
  feature.defaultOption = "1";
  return feature;
}

}  // namespace

const PpdOption* PpdFeature::FindOption(std::string_view keyword) const {
  for (const PpdOption& option : options)
    if (option.keyword == keyword) return &option;
  return nullptr;
}

std::shared_ptr<const PpdModel> PpdModel::Open(const std::filesystem::path& file) {
  struct Read {
    PpdStamp stamp;
    std::shared_ptr<const PpdModel> model;
  };
  static std::mutex mutex;
  static std::map<std::filesystem::path, Read> cache;
  struct stat info {};
  // A file that is gone gives null here even when the cache still holds its model.
  if (::stat(file.c_str(), &info) != 0) return nullptr;
  // Taken before the file is read: if the file changes in between, its new content is kept under
  // the old stamp and the next Open reads it again. The seconds are widened to 64 bits before the
  // multiplication; 2 s and 5 ns give 2000000005.
  const PpdStamp stamp{static_cast<std::uint64_t>(info.st_size),
                       std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
  // Held during parsing too, so threads asking for one description at the same time parse it once;
  // threads that want another description wait as well.
  std::lock_guard lock(mutex);
  if (const auto found = cache.find(file); found != cache.end() && found->second.stamp == stamp)
    return found->second.model;
  const bool installed = InstalledDescription(file);
  std::shared_ptr<const PpdModel> model = installed ? ReadCompiled(file, stamp) : nullptr;
  if (!model) {
    model = PpdModel::Read(file);
    if (model && installed) base::ReplaceCacheFile(CompiledFile(file), model->Compile(stamp));
  }
  // A failure is not kept, so the next call tries again. Replacing an outdated entry leaves the
  // models already handed out intact, because their holders share ownership.
  if (model) cache[file] = {stamp, model};
  return model;
}

std::shared_ptr<const PpdModel> PpdModel::Read(const std::filesystem::path& file) {
  std::unique_ptr<ppd_file_t, PpdCloser> ppd(ppdOpenFile(file.c_str()));
  if (!ppd) return nullptr;

  // The private constructor rules out std::make_shared. The model can be changed only here, while
  // it is filled; callers get it as const.
  std::shared_ptr<PpdModel> model(new PpdModel());
  model->file_ = file;
  for (int i = 0; i < ppd->num_groups; ++i) {
    const ppd_group_t& group = ppd->groups[i];
    AddGroup(model->features_, group, std::string_view(group.name) == "InstallableOptions");
  }
  model->features_.push_back(PagePerSheetFeature());

  for (int i = 0; i < ppd->num_attrs; ++i) {
    const ppd_attr_t& attr = *ppd->attrs[i];
    // Only a keyword without a specifier is global. The first value of a repeated keyword wins,
    // and the same test keeps attributeNames_ free of duplicates.
    if (attr.spec[0] != 0 || attr.value == nullptr || model->GlobalAttribute(attr.name)) continue;
    model->attributes_.emplace_back(attr.name, attr.value);
    model->attributeNames_.emplace_back(attr.name);
  }

  for (int i = 0; i < ppd->num_sizes; ++i) {
    const ppd_size_t& size = ppd->sizes[i];
    model->pageSizes_.push_back(
        PpdPageSize{size.name, size.width, size.length, size.left, size.bottom, size.right, size.top});
  }
  return model;
}

const PpdFeature* PpdModel::FindFeature(std::string_view keyword) const {
  for (const PpdFeature& feature : features_)
    if (feature.keyword == keyword) return &feature;
  return nullptr;
}

std::optional<std::string> PpdModel::GlobalAttribute(std::string_view name) const {
  for (const auto& [attribute, value] : attributes_)
    if (attribute == name) return value;
  return std::nullopt;
}

const PpdPageSize* PpdModel::FindPageSize(std::string_view keyword) const {
  for (const PpdPageSize& size : pageSizes_)
    if (size.keyword == keyword) return &size;
  return nullptr;
}

// Takes off the "dpi", then reads one number, or two with an x between them: 600dpi gives (600,
// 600) and 600x1200dpi gives (600, 1200). Zero, negative or overflowing numbers and incomplete or
// surplus text, as in 600xdpi or 600x600x2dpi, give nothing.
std::optional<std::pair<int, int>> PpdModel::ParseResolution(std::string_view keyword) {
  if (!keyword.ends_with("dpi")) return std::nullopt;
  keyword.remove_suffix(3);
  int x = 0;
  const auto [xEnd, xError] = std::from_chars(keyword.data(), keyword.data() + keyword.size(), x);
  if (xError != std::errc() || x <= 0) return std::nullopt;
  int y = x;
  const char* end = keyword.data() + keyword.size();
  if (xEnd != end) {
    if (*xEnd != 'x') return std::nullopt;
    const auto [yEnd, yError] = std::from_chars(xEnd + 1, end, y);
    if (yError != std::errc() || yEnd != end || y <= 0) return std::nullopt;
  }
  return std::pair{x, y};
}

}  // namespace qvx::psdriver

#pragma GCC diagnostic pop
