/*
 * Runs MulDiv over a table of operands and expected results, covering ties, signs, products wider
 * than 32 bits and the -1 that reports failure.
 */
#include <gtest/gtest.h>
#include <winbase.h>

#include <climits>

namespace {

TEST(MulDiv, RoundsHalfAwayFromZeroAndRefusesOverflow) {
  struct Case {
    int number, numerator, denominator, result;
  };
  // A result of -1 is ambiguous by itself: -1 is also what a zero denominator gives, even for 0 *
  // 5 / 0, and what a quotient beyond the range of int gives, such as INT_MAX * 2 / 1.
  const Case cases[] = {
      {10, 1, 4, 3},  // 2.5
      {-10, 1, 4, -3},
      {10, -1, 4, -3},
      {-10, -1, -4, -3},
      {10, 1, -4, -3},
      {7, 1, 4, 2},  // 1.75
      {5, 1, 4, 1},  // 1.25
      {-5, 1, 4, -1},
      {255, 50, 100, 128},  // 127.5
      {96, 72, 72, 96},
      {-720, 96, 720, -96},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // the product needs 62 bits
      {INT_MIN, 1, 1, INT_MIN},
      {INT_MIN, -1, 1, -1},  // 2^31 does not fit
      {INT_MAX, 2, 1, -1},
      {INT_MIN, INT_MIN, -1, -1},
      {1, 1, 0, -1},
      {0, 5, 0, -1},
      {0, 5, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.number << " * " << c.numerator << " / " << c.denominator);
    EXPECT_EQ(c.result, MulDiv(c.number, c.numerator, c.denominator));
  }
}

}  // namespace
