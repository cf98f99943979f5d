// The headless platform's Escape key, which tests and fuzz targets script by the number of
// times the program has asked for it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "platform/headless/script.h"

namespace {

// A long session asks billions of times: one Escape check after every item listed.
TEST(HeadlessEscape, GoesDownAtItsCheckPastTheRangeOfAnInt) {
  ResetHeadless();
  Headless().escapeChecks = INT_MAX;  // as after 2^31 - 1 checks
  Headless().escapeDownFromCheck = int64_t{INT_MAX} + 1;
  EXPECT_FALSE(EscapeDown());
  EXPECT_TRUE(EscapeDown());
  EXPECT_TRUE(EscapeDown());
}

}  // namespace
