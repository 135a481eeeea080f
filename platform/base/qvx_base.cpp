// The base piece's part of the platform's interface for its programs: where state and programs
// live.
#include <qvx_platform.h>

#include "base/program_directory.h"
#include "base/state_root.h"
#include "base/unicode.h"

std::filesystem::path QvxStateRoot() { return qvx::base::StateRoot(); }

std::filesystem::path QvxProgramDirectory() { return qvx::base::ProgramDirectory(); }

std::string QvxToUtf8(std::u16string_view text) { return qvx::base::ToUtf8(text); }

std::u16string QvxFromUtf8(std::string_view text) { return qvx::base::FromUtf8(text); }
