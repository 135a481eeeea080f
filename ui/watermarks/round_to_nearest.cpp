#include "round_to_nearest.h"

#include <cmath>

namespace panelkit {

int RoundToNearest(double value) {
  if (value >= 0) {
    const double down = std::floor(value);
    return static_cast<int>(value - down < 0.5 ? down : std::ceil(value));
  }
  const double up = std::ceil(value);
  return static_cast<int>(up - value < 0.5 ? up : std::floor(value));
}

}  // namespace panelkit
