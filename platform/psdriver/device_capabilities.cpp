// DeviceCapabilitiesW: what the printer's description offers, for programs that let a person
// choose (the paper sizes by name).
#include <winspool.h>

#include <algorithm>
#include <string>

#include "psdriver/plugin_host.h"
#include "psdriver/ppd_model.h"

namespace {

// DC_PAPERNAMES uses fixed slots of this many characters per name, so callers size their buffer as
// count times 64.
constexpr int kNameCharacters = 64;
constexpr int kCannotAnswer = -1;

// Holds a printer handle for one scope, so each early return below closes it. Copying is deleted
// because two owners would close the same handle twice.
class OpenedPrinter {
 public:
  explicit OpenedPrinter(LPCWSTR name) {
    // OpenPrinterW takes a writable string, hence the copy.
    std::u16string copy = name != nullptr ? name : u"";
    // The handle is reset on failure so that the destructor and the caller's null test see only a
    // handle that was really opened.
    if (name == nullptr || !OpenPrinterW(copy.data(), &handle_, nullptr)) handle_ = nullptr;
  }
  ~OpenedPrinter() {
    if (handle_ != nullptr) ClosePrinter(handle_);
  }
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace

// Only the paper names are answered. The count is returned with or without a buffer, so a caller
// can ask with a null pOutput first.
extern "C" int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR /*pPort*/, WORD fwCapability, LPWSTR pOutput,
                                          const DEVMODEW* /*pDevMode*/) {
  if (fwCapability != DC_PAPERNAMES) return kCannotAnswer;
  const OpenedPrinter printer(pDevice);
  if (printer.handle() == nullptr) return kCannotAnswer;
  const std::optional<qvx::psdriver::DriverFiles> files = qvx::psdriver::QueryDriverFiles(printer.handle());
  if (!files) return kCannotAnswer;
  const std::shared_ptr<const qvx::psdriver::PpdModel> model = qvx::psdriver::PpdModel::Open(files->dataFile);
  if (!model) return kCannotAnswer;
  const auto& sizes = model->PageSizes();
  if (pOutput != nullptr) {
    for (size_t i = 0; i < sizes.size(); ++i) {
      // Name i starts at character i * 64, so the third one is at 128.
      WCHAR* slot = pOutput + i * kNameCharacters;
      std::fill_n(slot, kNameCharacters, u'\0');
      const std::string& name = sizes[i].keyword;
      // At most 63 characters are copied, which leaves the last zero of the filled slot as
      // terminator; longer names are cut.
      std::copy_n(name.begin(), std::min<size_t>(name.size(), kNameCharacters - 1), slot);
    }
  }
  return static_cast<int>(sizes.size());
}
