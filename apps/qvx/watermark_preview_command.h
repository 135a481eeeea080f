// qvx watermark preview: one stored watermark drawn as the editor's preview box shows it.
#pragma once

#include "command.h"

namespace qvx {

// Arguments after "preview": -P PRINTER NAME -o FILE.png [--size WIDTHxHEIGHT].
int RunWatermarkPreview(Args args);

}  // namespace qvx
