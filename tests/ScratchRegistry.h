// A registry store of its own for each test: a fresh folder under the
// system's temporary folder, named by VITRASCOPE_REGISTRY, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/linux/Registry.h"

class ScratchRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vitrascope-test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    UseStore(File());
  }
  void TearDown() override {
    platform::ResetRegistry();
    unsetenv("VITRASCOPE_REGISTRY");
    std::error_code ignored;
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(folder_, ignored);
  }

  // The registry calls use `file` from now on.
  static void UseStore(const std::string& file) {
    platform::ResetRegistry();
    setenv("VITRASCOPE_REGISTRY", file.c_str(), 1);
  }

  std::string File() const { return (folder_ / "registry.sqlite").string(); }
  const std::filesystem::path& Folder() const { return folder_; }

  static std::string ReadWhole(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path folder_;
};
