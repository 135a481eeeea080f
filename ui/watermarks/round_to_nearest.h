// Rounding of watermark geometry to device units.
#pragma once

namespace panelkit {

// The nearest integer, halves away from zero: 2.5 gives 3, -2.5 gives -3, -2.3 gives -2. A NaN
// gives 0; values beyond the range of int give its nearest end.
int RoundToNearest(double value);

}  // namespace panelkit
