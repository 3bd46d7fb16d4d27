// The project's version as the version resource's four binary numbers: the
// resource script generator refuses a version that would not fit.
#include <gtest/gtest.h>

#include "tools/rcgen/VersionBlock.h"

namespace {

TEST(FileVersionTest, ReadsOneToFourNumbers) {
  const struct {
    const char* text;
    FileVersion version;
  } cases[] = {
      {"1", {1, 0, 0, 0}},
      {"1.0", {1, 0, 0, 0}},
      {"2.13.4", {2, 13, 4, 0}},
      {"1.2.3.4", {1, 2, 3, 4}},
      {"65535.0.0.65535", {65535, 0, 0, 65535}},
      {"007.1", {7, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto version = ParseFileVersion(c.text);
    ASSERT_TRUE(version.has_value()) << c.text;
    EXPECT_EQ(*version, c.version) << c.text;
  }
}

TEST(FileVersionTest, RefusesWhatDoesNotFit) {
  for (const char* text : {"", "1.", ".1", "1..2", "1.2.3.4.5", "65536", "1.99999999999", "1.0-rc1",
                           "v1", " 1.0", "1,0"}) {
    EXPECT_FALSE(ParseFileVersion(text).has_value()) << '"' << text << '"';
  }
}

TEST(FileVersionTest, WritesTheFourParts) {
  EXPECT_EQ(FileVersionText({1, 0, 0, 0}), "1.0.0.0");
  EXPECT_EQ(FileVersionText({65535, 2, 30, 400}), "65535.2.30.400");
}

}  // namespace
