// vitrascope-render's pictures, pinned by checksum: any change to the
// effect step, the generator or the transfers that alters a single pixel of
// any effect shows here, even one made alike in the tool and the saver.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tools/render/ImageFile.h"

#ifndef VITRASCOPE_RENDER_BINARY
#error "VITRASCOPE_RENDER_BINARY must name the tool to run"
#endif

namespace {

namespace fs = std::filesystem;
using render::Picture;

// Odd in both directions: rows carry padding, and column 0 and row 0 (where
// neighbours fall outside) are hit thousands of times.
constexpr int kWidth = 333;
constexpr int kHeight = 197;

// Its own pattern, so that nothing outside this file can move the figures.
Picture ChecksumPicture() {
  Picture picture;
  picture.width = kWidth;
  picture.height = kHeight;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
      h ^= h >> 15;
      h *= 0xC2B2AE3Du;
      h ^= h >> 13;
      picture.pixels.push_back(h & 0xFFFFFFu);
    }
  }
  return picture;
}

// FNV-1a over the size and every pixel's four bytes.
uint64_t Checksum(const Picture& picture) {
  uint64_t hash = 0xCBF29CE484222325ull;
  auto add = [&hash](uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      hash ^= (value >> (8 * i)) & 0xFF;
      hash *= 0x100000001B3ull;
    }
  };
  add(static_cast<uint32_t>(picture.width));
  add(static_cast<uint32_t>(picture.height));
  for (uint32_t pixel : picture.pixels) add(pixel);
  return hash;
}

class RenderChecksumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vitrascope-checksum-test-" + std::to_string(std::random_device{}()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::string error;
    ASSERT_TRUE(render::WritePictureFile((dir_ / "in.ppm").string(), ChecksumPicture(), error))
        << error;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The tool's output picture for `options`, or an empty picture on failure.
  Picture Render(const std::string& options) {
    const fs::path out = dir_ / "out.ppm";
    fs::remove(out);
    const std::string command = "'" + std::string(VITRASCOPE_RENDER_BINARY) + "' " + options +
                                " '" + (dir_ / "in.ppm").string() + "' '" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    Picture picture;
    std::string error;
    EXPECT_TRUE(render::ReadPictureFile(out.string(), picture, error)) << error;
    return picture;
  }

  fs::path dir_;
};

TEST_F(RenderChecksumTest, EveryEffectGivesTheRecordedPicture) {
  // 7001 steps a frame: an odd count, so no batch of steps lines up with a frame.
  const struct {
    const char* options;
    uint64_t checksum;
  } cases[] = {
      {"--effect 0 --cycles 7001 --frames 6", 0xc7400bee5ced789dull},
      {"--effect 0 --cycles 7001 --frames 6 --full", 0x752e42f2502692dbull},
      {"--effect 1 --cycles 7001 --frames 6", 0x68188fdb631fc08full},
      {"--effect 1 --cycles 7001 --frames 6 --full", 0xae2bb31162c027feull},
      {"--effect 2 --cycles 7001 --frames 6", 0x1664b8d131e3e3d6ull},
      {"--effect 2 --cycles 7001 --frames 6 --full", 0xfef2e7c610ce7a11ull},
      {"--effect 3 --cycles 7001 --frames 6", 0x11695979ca2a6f9full},
      {"--effect 3 --cycles 7001 --frames 6 --full", 0x2cdd1c448c7e930aull},
      {"--effect 4 --cycles 7001 --frames 6", 0xab8ae8aaba84b38eull},
      {"--effect 4 --cycles 7001 --frames 6 --full", 0xcf68b4cc9c82b9eeull},
      {"--effect 5 --cycles 7001 --frames 6", 0xb1d8d06e0be0015aull},
      {"--effect 5 --cycles 7001 --frames 6 --full", 0x24868f937cfaccf2ull},
      {"--effect 6 --cycles 7001 --frames 6", 0x134657d51d75f3fcull},
      {"--effect 6 --cycles 7001 --frames 6 --full", 0xe8ebd38673c540c8ull},
      {"--effect 7 --cycles 7001 --frames 6", 0x3d9037b18bb5a52dull},
      {"--effect 7 --cycles 7001 --frames 6 --full", 0x52db1f8861740b86ull},
      // Few steps over many frames, and a preview region melted hard.
      {"--effect 0 --cycles 3 --frames 20000", 0xd0d78922ca1fabbbull},
      {"--preview 40,30,101,67 --effect 5 --cycles 3001", 0xe45825bd2e23f33dull},
      {"--preview 40,30,101,67 --effect 7 --cycles 3001 --full", 0xe83d3265c5adde38ull},
      {"--cycles 0 --frames 3", 0xc1aab2076b3afebaull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const Picture output = Render(c.options);
    ASSERT_EQ(output.pixels.size(), size_t{kWidth} * kHeight);
    EXPECT_EQ(Checksum(output), c.checksum) << std::hex << "0x" << Checksum(output) << "ull";
  }
}

}  // namespace
