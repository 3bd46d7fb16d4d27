// The host window's handle as the preview's command line gives it.
#include <gtest/gtest.h>

#include <cstdint>

#include "shell/HostHandle.h"

namespace {

// Runs a table of texts through ReadHostHandle: blanks and one sign may come before the digits,
// reading stops at the first other character, so "0x12" gives 0, and a number too large for the
// type becomes the nearest limit.
TEST(HostHandleTest, ReadsLeadingDecimalDigitsAndClampsToThe32BitRange) {
  struct Case {
    const char* text;
    int32_t handle;
  };
  const Case cases[] = {
      {"4711", 4711},
      {"  \t4711", 4711},
      {"+4711", 4711},
      {"-4711", -4711},
      {"4711abc", 4711},
      {"0x12", 0},
      {"abc", 0},
      {"", 0},
      {"- 5", 0},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},
      {"99999999999999999999999", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"-99999999999999999999999", INT32_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadHostHandle(c.text), c.handle) << '"' << c.text << '"';
  }
}

}  // namespace
