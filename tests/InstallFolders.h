// A current directory and a system directory of their own for one test: a
// fresh folder under the system's temporary folder, the process moved into
// its "current" folder and the system directory set to its "system" folder,
// all undone afterwards. Until a saver is put there, the program's own file
// is the running test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "platform/linux/FileServices.h"

class InstallFolders {
 public:
  InstallFolders() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vitrascope-install.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
    root_ = pattern;
    std::filesystem::create_directory(Current());
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(Current());
    setenv(platform::kSystemDirectoryVariable, System().c_str(), 1);
  }
  ~InstallFolders() {
    std::filesystem::current_path(previous_);
    unsetenv(platform::kSystemDirectoryVariable);
    unsetenv(platform::kModuleFileVariable);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  InstallFolders(const InstallFolders&) = delete;
  InstallFolders& operator=(const InstallFolders&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Current() const { return root_ / "current"; }
  std::filesystem::path System() const { return root_ / "system"; }

  // The saver as the current directory holds it, standing for the running
  // program's own file (which is what the self-install copies).
  void PutSaver(const std::string& content) const {
    Write(Current() / "vitrascope.scr", content);
    setenv(platform::kModuleFileVariable, (Current() / "vitrascope.scr").c_str(), 1);
  }
  // The installed copy, if there is one.
  std::optional<std::string> InstalledSaver() const { return Read(System() / "vitrascope.scr"); }

  // The names in a folder, to see that nothing was left behind.
  static std::set<std::string> Entries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.insert(entry.path().filename());
    }
    return names;
  }

  static void Write(const std::filesystem::path& file, const std::string& content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
  }
  static std::optional<std::string> Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path root_;
  std::filesystem::path previous_;
};
