#include "psdriver/booklet_order.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using qvx::psdriver::BookletPageAt;
using qvx::psdriver::BookletPageCount;

std::vector<int> Order(int bookletPages) {
  std::vector<int> pages;
  for (int place = 0; place < bookletPages; ++place) pages.push_back(BookletPageAt(bookletPages, place));
  return pages;
}

TEST(BookletOrder, PadsToWholeSheetsOfFourPages) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 4}, {3, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 12}, {400, 400}, {401, 404}};
  for (const auto& [pages, padded] : cases) EXPECT_EQ(BookletPageCount(pages), padded) << pages;
}

TEST(BookletOrder, SidesHoldTheOuterAndInnerPagesOfEachFold) {
  EXPECT_EQ(Order(4), (std::vector<int>{4, 1, 2, 3}));
  EXPECT_EQ(Order(8), (std::vector<int>{8, 1, 2, 7, 6, 3, 4, 5}));
  EXPECT_EQ(Order(12), (std::vector<int>{12, 1, 2, 11, 10, 3, 4, 9, 8, 5, 6, 7}));
}

// Folded, the sheets nest: the pages facing each other on a side add up to n + 1, a back side
// carries the pages next to its front's (page 2 behind page 1), and every page is printed once.
TEST(BookletOrder, EveryPageIsPrintedOnceAndFoldsIntoPlace) {
  for (int n = 4; n <= 64; n += 4) {
    const std::vector<int> order = Order(n);
    EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), static_cast<size_t>(n)) << n;
    for (int side = 0; side < n / 2; ++side) {
      const int first = order[2 * side], second = order[2 * side + 1];
      EXPECT_EQ(first + second, n + 1) << n << " side " << side;
      EXPECT_GE(first, 1);
      EXPECT_LE(first, n);
      if (side % 2 == 1) {
        EXPECT_EQ(first, order[2 * side - 1] + 1) << n << " side " << side;
      }
    }
  }
}

}  // namespace
