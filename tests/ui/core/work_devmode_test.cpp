// The sheet's working copy: both directions carry every field except the job's
// blockPostScriptEscapes, and end every text inside its capacity.
#include <gtest/gtest.h>

#include <memory>

#include "devmode_defaults.h"
#include "work_devmode.h"

namespace {

TEST(WorkDevmode, CopiesCarryAllButBlockPostScriptEscapes) {
  auto context = std::make_unique<panelkit::SheetContext>();
  PluginDevmode job{};
  SetDevmodeDefaults(&job);
  job.outputOption = OutputOption::Fax;
  job.blockPostScriptEscapes = 1;
  std::fill(std::begin(job.watermarkFirst.text), std::end(job.watermarkFirst.text), u'A');

  panelkit::CopyToWorkDevmode(context.get(), &job);
  EXPECT_EQ(OutputOption::Fax, context->workDevmode.outputOption);
  EXPECT_EQ(0, context->workDevmode.blockPostScriptEscapes);
  EXPECT_EQ(0, context->workDevmode.watermarkFirst.text[std::size(job.watermarkFirst.text) - 1]);
  EXPECT_EQ(u'A', context->workDevmode.watermarkFirst.text[0]);

  OEMUIPSPARAM params{};
  params.pOEMDM = &job;
  context->sheetParams = &params;
  context->workDevmode.outputOption = OutputOption::ConfidentialPrint;
  context->workDevmode.blockPostScriptEscapes = 0;
  panelkit::CopyFromWorkDevmode(context.get());
  EXPECT_EQ(OutputOption::ConfidentialPrint, job.outputOption);
  EXPECT_EQ(1, job.blockPostScriptEscapes);

  // Without the job's record nothing is written anywhere.
  params.pOEMDM = nullptr;
  panelkit::CopyFromWorkDevmode(context.get());
  panelkit::CopyToWorkDevmode(context.get(), nullptr);
  EXPECT_EQ(OutputOption::ConfidentialPrint, context->workDevmode.outputOption);
}

}  // namespace
