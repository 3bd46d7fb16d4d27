// Output frames into the desktop picture: every pixel format a compositor
// hands out, y-inverted rows, the eight output transforms, clipping.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/wayland/WaylandPixels.h"

namespace {

using namespace platform::wayland;

// These tests build tiny frames in memory, place them into a small picture and compare every
// resulting pixel. One group covers how bytes become colours and which frames are refused; another
// uses letters as pixels, so that turns, mirrorings and clipping can be read as strings. Pictures
// are filled with a known value first, which shows the pixels that were left alone. The last test
// does the same for plain RGB rows, which go through PlaceRgbRows instead of PlaceFrame.
struct FormatCase {
  const char* name;
  uint32_t format;
  std::vector<unsigned char> bytes;  // one pixel of red 0x11, green 0x22, blue 0x33
};

// Bytes are in memory order, lowest address first, so the format names read backwards: XRGB8888 is
// stored as blue, green, red, unused. The fourth byte varies between 0x00, 0x80 and 0xFF because
// it must not affect the result.
const FormatCase kFormats[] = {
    {"XRGB8888", kShmXrgb8888, {0x33, 0x22, 0x11, 0x00}},
    {"ARGB8888", kShmArgb8888, {0x33, 0x22, 0x11, 0xFF}},
    {"XBGR8888", kShmXbgr8888, {0x11, 0x22, 0x33, 0x00}},
    {"ABGR8888", kShmAbgr8888, {0x11, 0x22, 0x33, 0x80}},
    {"RGBX8888", kShmRgbx8888, {0x00, 0x33, 0x22, 0x11}},
    {"RGBA8888", kShmRgba8888, {0xFF, 0x33, 0x22, 0x11}},
    {"BGRX8888", kShmBgrx8888, {0x00, 0x11, 0x22, 0x33}},
    {"BGRA8888", kShmBgra8888, {0xFF, 0x11, 0x22, 0x33}},
    {"RGB888", kShmRgb888, {0x33, 0x22, 0x11}},
    {"BGR888", kShmBgr888, {0x11, 0x22, 0x33}},
};

TEST(WaylandPixelsTest, EveryFormatGivesTheSameColour) {
  for (const FormatCase& c : kFormats) {
    SCOPED_TRACE(c.name);
    // Two pixels, the second different, so that the pixel size shows.
    std::vector<unsigned char> row = c.bytes;
    // Inverting each byte turns 0x11, 0x22, 0x33 into 0xEE, 0xDD, 0xCC. A reader that stepped by
    // the wrong pixel size would miss this second colour.
    for (unsigned char byte : c.bytes) row.push_back(static_cast<unsigned char>(byte ^ 0xFF));
    Frame frame;
    frame.data = row.data();
    frame.width = 2;
    frame.height = 1;
    frame.stride = static_cast<int>(row.size());
    frame.format = c.format;
    std::vector<uint32_t> pixels(2, 0xDEADBEEF);
    ASSERT_TRUE(PlaceFrame(frame, PictureView{pixels.data(), 2, 2, 1}, 0, 0));
    // The top byte is 0xFF for every format, whatever the frame's own alpha or unused byte held.
    EXPECT_EQ(pixels[0], 0xFF112233u);
    EXPECT_EQ(pixels[1], 0xFFEEDDCCu);
  }
}

TEST(WaylandPixelsTest, UnreadableFramesAreRefusedAndLeaveThePicture) {
  const std::vector<unsigned char> row(16, 0x7F);
  struct Bad {
    const char* name;
    uint32_t format;
    int stride;
  };
  // The first two have strides long enough for their rows, so only the format can cause the
  // refusal. The third has a readable format, but four pixels of 4 bytes need 16 bytes and its
  // stride is 12.
  const Bad kBad[] = {
      {"XRGB2101010", FourCc('X', 'R', '3', '0'), 16},
      {"RGB565", FourCc('R', 'G', '1', '6'), 16},
      {"a stride shorter than the row", kShmXrgb8888, 12},
  };
  for (const Bad& bad : kBad) {
    SCOPED_TRACE(bad.name);
    Frame frame;
    frame.data = row.data();
    frame.width = 4;
    frame.height = 1;
    frame.stride = bad.stride;
    frame.format = bad.format;
    std::vector<uint32_t> pixels(4, 0x123456);
    EXPECT_FALSE(PlaceFrame(frame, PictureView{pixels.data(), 4, 4, 1}, 0, 0));
    // A refusal has to come before the first write, so the old pixels must all survive.
    EXPECT_EQ(pixels, std::vector<uint32_t>(4, 0x123456));
  }
}

// The frame below (3 x 2, pixels a-f) and how each output transform shows
// it: the compositor draws the shown picture into the frame turned a
// quarter counter-clockwise per step, mirrored first for 4-7.
//   a b c
//   d e f
struct TransformCase {
  int transform;
  int width;
  int height;
  const char* shown;  // rows top-down
};

// For transform 1 the shown rows are da, eb, fc; turned a quarter counter-clockwise, their right
// column becomes the top row abc and their left column def, which is the frame. Odd transforms
// swap width and height.
const TransformCase kTransforms[] = {
    {0, 3, 2, "abcdef"}, {1, 2, 3, "daebfc"}, {2, 3, 2, "fedcba"}, {3, 2, 3, "cfbead"},
    {4, 3, 2, "cbafed"}, {5, 2, 3, "adbecf"}, {6, 3, 2, "defabc"}, {7, 2, 3, "fcebda"},
};

std::vector<unsigned char> LetterFrame(bool yInverted) {
  const char* rows[2] = {"abc", "def"};
  std::vector<unsigned char> bytes;
  for (int y = 0; y < 2; ++y) {
    // An inverted frame stores its bottom row first, so def precedes abc in memory while the
    // picture it stands for is the same.
    const char* row = rows[yInverted ? 1 - y : y];
    for (int x = 0; x < 3; ++x) {
      // The letter sits in the first of four bytes and comes out as the low byte of the placed
      // pixel, where the tests read it back.
      bytes.insert(bytes.end(), {static_cast<unsigned char>(row[x]), 0, 0, 0});
    }
  }
  return bytes;
}

TEST(WaylandPixelsTest, TransformsShowTheFrameAsTheOutputDoes) {
  for (bool yInverted : {false, true}) {
    const std::vector<unsigned char> bytes = LetterFrame(yInverted);
    for (const TransformCase& c : kTransforms) {
      SCOPED_TRACE(testing::Message()
                   << "transform " << c.transform << (yInverted ? ", y-inverted" : ""));
      Frame frame;
      frame.data = bytes.data();
      frame.width = 3;
      frame.height = 2;
      frame.stride = 12;
      frame.yInverted = yInverted;
      frame.transform = c.transform;
      int width = 0;
      int height = 0;
      // The shown size is needed first, as it sets the shape of the picture the frame is placed
      // into.
      ShownSize(frame, &width, &height);
      ASSERT_EQ(width, c.width);
      ASSERT_EQ(height, c.height);
      std::vector<uint32_t> pixels(6, 0);
      ASSERT_TRUE(PlaceFrame(frame, PictureView{pixels.data(), width, width, height}, 0, 0));
      std::string shown;
      for (uint32_t pixel : pixels) shown += static_cast<char>(pixel & 0xFF);
      EXPECT_EQ(shown, c.shown);
    }
  }
}

TEST(WaylandPixelsTest, FramesAreClippedToThePictureAtAnyPlace) {
  const std::vector<unsigned char> bytes = LetterFrame(false);
  Frame frame;
  frame.data = bytes.data();
  frame.width = 3;
  frame.height = 2;
  frame.stride = 12;
  struct Place {
    int x;
    int y;
    const char* picture;  // 3 x 3, '.' untouched
  };
  // At 1,1 only a, b, d and e fit, in the lower right corner; at -1,-1 the frame's e lands on the
  // picture's first pixel. The last two places miss the picture entirely, which still counts as
  // success.
  const Place kPlaces[] = {
      {0, 0, "abcdef..."}, {1, 1, "....ab.de"}, {-1, -1, "ef......."},
      {2, 2, "........a"}, {3, 0, "........."}, {0, -2, "........."},
  };
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(testing::Message() << "at " << place.x << "," << place.y);
    std::vector<uint32_t> pixels(9, '.');
    ASSERT_TRUE(PlaceFrame(frame, PictureView{pixels.data(), 3, 3, 3}, place.x, place.y));
    std::string picture;
    for (uint32_t pixel : pixels) picture += static_cast<char>(pixel & 0xFF);
    EXPECT_EQ(picture, place.picture);
  }
}

TEST(WaylandPixelsTest, PortalRowsLandAtTheOriginClipped) {
  const std::vector<unsigned char> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2 x 2
  std::vector<uint32_t> pixels(3, 0xAA);                                           // 3 x 1
  PlaceRgbRows(rgb.data(), 2, 2, PictureView{pixels.data(), 3, 3, 1});
  // The picture is one row high, so bytes 7 to 12 are dropped, and its third column lies beyond
  // the source and keeps 0xAA. Bytes 1, 2, 3 are red, green and blue, giving 0xFF010203.
  EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFF010203, 0xFF040506, 0xAA}));
}

}  // namespace
