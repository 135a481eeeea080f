/*
 * Checks the making and comparing of access tokens and their extraction from a request target,
 * where the path and the token are read by separate functions.
 */
#include "access_token.h"

#include <gtest/gtest.h>

namespace qvx::display {
namespace {

TEST(AccessToken, IsFreshAnd128BitsOfHex) {
  const std::string first = NewAccessToken(), second = NewAccessToken();
  // Each hexadecimal digit carries 4 bits, so 32 digits make 128.
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first, second);
}

TEST(AccessToken, MatchesOnlyTheWholeToken) {
  struct Case {
    const char* given;
    const char* expected;
    bool same;
  } cases[] = {
      {"0f1e2d3c", "0f1e2d3c", true}, {"0f1e2d3d", "0f1e2d3c", false}, {"0f1e2d3", "0f1e2d3c", false},
      {"0f1e2d3c0", "0f1e2d3c", false}, {"", "0f1e2d3c", false},       {"", "", false},
  };
  // Two empty strings do not count as the same token, so equal content alone is not enough.
  for (const Case& c : cases) EXPECT_EQ(SameToken(c.given, c.expected), c.same) << c.given << " vs " << c.expected;
}

TEST(AccessToken, IsReadFromTheQueryOnly) {
  struct Case {
    const char* target;
    const char* token;
    const char* path;
  } cases[] = {
      {"/?token=abc", "abc", "/"},
      {"/ws?x=1&token=abc&y=2", "abc", "/ws"},
      {"/?token=abc#part", "abc", "/"},
      {"/?tokens=abc", "", "/"},
      {"/?xtoken=abc", "", "/"},
      {"/?token=", "", "/"},
      {"/token=abc", "", "/token=abc"},
      {"/", "", "/"},
  };
  // The parameter name must match as a whole, so tokens and xtoken yield nothing. Without a
  // question mark the entire target is path.
  for (const Case& c : cases) {
    EXPECT_EQ(TokenOfTarget(c.target), c.token) << c.target;
    EXPECT_EQ(PathOfTarget(c.target), c.path) << c.target;
  }
}

}  // namespace
}  // namespace qvx::display
