// The printer description and a device mode's feature selections, as the render side asks for
// them, and the job setup the writer needs, taken from both.
#pragma once

#include <wingdi.h>

#include <memory>
#include <string>
#include <vector>

#include "psdriver/devmode_layout.h"
#include "psdriver/ppd_model.h"
#include "psdriver/printer_features.h"
#include "psdriver/ps_job_setup.h"

namespace qvx::psdriver {

class PpdFeatures final : public PrinterFeatures {
 public:
  // A feature without a selection in the core part (or without a core part) has the description's
  // default. The selections are read from the core part here, once.
  PpdFeatures(std::shared_ptr<const PpdModel> model, const CoreDevmode* core);

  std::vector<std::string> Features() const override;
  std::optional<std::vector<std::string>> Options(std::string_view feature) const override;
  std::optional<std::string> Selected(std::string_view feature) const override;
  std::optional<std::string> GlobalAttribute(std::string_view name) const override;
  std::vector<std::string> GlobalAttributes() const override;

  const PpdModel& Model() const { return *model_; }

 private:
  std::shared_ptr<const PpdModel> model_;
  std::vector<std::string> selected_;  // each feature's option, in the model's order
};

// The medium, orientation, copies, pages per sheet and the setup code of every selected feature
// that has code (installable options, the job-control and exit sections and the page region,
// which the page size already sets, are not sent), in the description's order of dependency. A
// booklet prints duplex on the short edge when the description offers it.
PsJobSetup BuildJobSetup(const PpdFeatures& features, const DEVMODEW& publicDevmode, std::string forUser);

}  // namespace qvx::psdriver
