// Printer descriptions as printer add meets them: the installation checks over arbitrary text,
// then, for text they pass, the core driver's model of the description read through libcups.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "psdriver/ppd_model.h"
#include "spooler/description_check.h"

// libcups' reader loses a string on some malformed descriptions: its leak, not the model's.
extern "C" const char* __lsan_default_suppressions() { return "leak:_ppdOpen\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (qvx::spooler::CheckDescription(text)) return 0;
  // The model reads a file: one in memory, named through /proc.
  const int fd = ::memfd_create("description.ppd", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
    const std::shared_ptr<const qvx::psdriver::PpdModel> model =
        qvx::psdriver::PpdModel::Open("/proc/self/fd/" + std::to_string(fd));
    if (model) {
      for (const qvx::psdriver::PpdPageSize& paper : model->PageSizes())
        if (model->FindPageSize(paper.keyword) == nullptr) __builtin_trap();
      for (const qvx::psdriver::PpdFeature& feature : model->Features())
        if (model->FindFeature(feature.keyword) == nullptr) __builtin_trap();
      for (const std::string& name : model->GlobalAttributeNames())
        if (!model->GlobalAttribute(name)) __builtin_trap();
    }
  }
  ::close(fd);
  return 0;
}
