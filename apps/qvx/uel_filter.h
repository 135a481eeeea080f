// Keeps a document's bytes inside PostScript: every Universal Exit Language sequence in them
// becomes a blank and the PJL command lines that follow one are dropped, so that nothing in a document can end the
// job's PostScript or change the job's PJL settings (a hold, a PIN) behind the driver's back.
#pragma once

#include <string>
#include <string_view>

namespace qvx {

class UelFilter {
 public:
  // The bytes of the next piece of the document that may go on, in order. A sequence cut between
  // two pieces is held back until the next piece shows what it is.
  std::string Pass(std::string_view piece);
  // What was held back at the end of the document.
  std::string Finish();

 private:
  std::string held_;
  bool inPjl_ = false;  // after a UEL: PJL lines are dropped until a line that is not one
  bool lineStart_ = true;
};

}  // namespace qvx
