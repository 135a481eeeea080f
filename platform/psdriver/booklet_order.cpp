#include "psdriver/booklet_order.h"

namespace qvx::psdriver {

int BookletPageCount(int pages) { return pages <= 0 ? 0 : (pages + 3) / 4 * 4; }

int BookletPageAt(int bookletPages, int place) {
  const int side = place / 2;
  const bool firstHalf = place % 2 == 0;
  // A front side carries the outer page of its half of the booklet first; its back side, which
  // the fold turns over, the inner one.
  const bool front = side % 2 == 0;
  return firstHalf == front ? bookletPages - side : side + 1;
}

}  // namespace qvx::psdriver
