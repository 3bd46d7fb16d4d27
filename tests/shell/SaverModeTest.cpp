// The command line's mode: the first two characters decide, case-sensitively.
#include <gtest/gtest.h>

#include "shell/SaverMode.h"

namespace {

// Checks ParseSaverMode against a table of command lines. After a slash or dash and a known letter
// the rest is ignored, so "/c:4711" equals "/c", but "debug" must match as a whole.
struct ModeCase {
  const char* text;
  SaverMode mode;
};

// Case matters: "/S" and "/s" give different full-screen modes, while "/C" and "/P" are
// unrecognised. An empty line means configuration, and a leading blank is not skipped.
const ModeCase kModeCases[] = {
    {"", kModeConfiguration},         {"/c", kModeConfiguration},
    {"-c", kModeConfiguration},       {"/c:4711", kModeConfiguration},
    {"/S", kModeFullScreen},          {"-S", kModeFullScreen},
    {"/Sanything", kModeFullScreen},  {"/s", kModeFullScreenAnnounced},
    {"-s", kModeFullScreenAnnounced}, {"/s 123", kModeFullScreenAnnounced},
    {"/p 4711", kModePreview},        {"-p", kModePreview},
    {"/p:4711", kModePreview},        {"debug", kModeDebug},
    {"debugx", kModeUnrecognised},    {"DEBUG", kModeUnrecognised},
    {"debug ", kModeUnrecognised},    {" debug", kModeUnrecognised},
    {"/x", kModeUnrecognised},        {"/C", kModeUnrecognised},
    {"/P 4711", kModeUnrecognised},   {"s", kModeUnrecognised},
    {"/", kModeUnrecognised},         {" /s", kModeUnrecognised},
};

TEST(SaverModeTest, EachCommandLineGivesItsMode) {
  for (const ModeCase& c : kModeCases) {
    EXPECT_EQ(ParseSaverMode(c.text), c.mode) << "command line \"" << c.text << "\"";
  }
}

}  // namespace
