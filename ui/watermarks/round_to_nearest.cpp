#include "round_to_nearest.h"

#include <cmath>
#include <limits>

namespace panelkit {

int RoundToNearest(double value) {
  // A record may carry any double (a NaN angle survives validation): such values round to 0 or
  // to the nearest end of the range instead of leaving it.
  if (std::isnan(value)) return 0;
  double rounded;
  if (value >= 0) {
    const double down = std::floor(value);
    rounded = value - down < 0.5 ? down : std::ceil(value);
  } else {
    const double up = std::ceil(value);
    rounded = up - value < 0.5 ? up : std::floor(value);
  }
  if (rounded >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (rounded <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(rounded);
}

}  // namespace panelkit
