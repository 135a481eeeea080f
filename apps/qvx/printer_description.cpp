/*
 * Opens a PPD file with libcups, answers a single lookup and closes it again; a file that does not
 * open gives false.
 */
#include "printer_description.h"

#include <memory>

#include "cups_ppd.h"

namespace qvx {

namespace {

struct PpdCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};

}  // namespace

bool DescriptionOffers(const std::string& file, std::string_view feature, std::string_view option) {
  std::unique_ptr<ppd_file_t, PpdCloser> ppd(ppdOpenFile(file.c_str()));
  ppd_option_t* found = ppd ? ppdFindOption(ppd.get(), std::string(feature).c_str()) : nullptr;
  const ppd_choice_t* choice = found != nullptr ? ppdFindChoice(found, std::string(option).c_str()) : nullptr;
  // ppdFindChoice ignores case, so the exact comparison turns "a4" away when the file says "A4".
  return choice != nullptr && std::string_view(choice->choice) == option;
}

}  // namespace qvx
