// Rounding of watermark geometry to device units.
#pragma once

namespace panelkit {

// The nearest integer, halves away from zero: 2.5 gives 3, -2.5 gives -3, -2.3 gives -2.
int RoundToNearest(double value);

}  // namespace panelkit
