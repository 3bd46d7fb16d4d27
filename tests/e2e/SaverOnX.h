// The saver binary run on the test's own X server (tests/e2e/with-xvfb.sh),
// with a registry file of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Subprocess.h"
#include "XTools.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

class SaverOnX : public ::testing::Test {
 protected:
  static constexpr int kPointerX = 150;
  static constexpr int kPointerY = 120;

  static void SetUpTestSuite() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vitrascope-e2e.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Folder() = pattern;
    // Inherited by every saver started here: no test touches the user's settings.
    setenv("VITRASCOPE_REGISTRY", (Folder() / "registry.sqlite").c_str(), 1);
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
  }

  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run me through tests/e2e/with-xvfb.sh";
    UseSettings(Settings{});
    e2e::MovePointer(kPointerX, kPointerY);
  }

  // What the next saver reads at its start.
  static void UseSettings(const Settings& settings) {
    LoadSettings();
    g_settings = settings;
    SaveSettings();
  }

  static std::unique_ptr<e2e::Subprocess> StartSaver(std::vector<std::string> arguments,
                                                     std::vector<std::string> environment = {}) {
    arguments.insert(arguments.begin(), VITRASCOPE_BINARY);
    environment.push_back("VITRASCOPE_X11_STATS=1");
    return std::make_unique<e2e::Subprocess>(std::move(arguments), std::move(environment));
  }

  // The full-screen window once it shows, "" when it never does.
  static std::string WaitForSaverWindow() {
    return e2e::WaitForViewableWindow("Vitrascope", e2e::Milliseconds(10000));
  }

  // A move far beyond the default threshold; the saver must then end with 0.
  static void EndByMouse(e2e::Subprocess& saver) {
    e2e::MovePointer(kPointerX + 60, kPointerY + 60);
    const std::optional<int> code = saver.WaitForExit(e2e::Milliseconds(10000));
    ASSERT_TRUE(code.has_value()) << "the saver did not end; stderr:\n" << saver.Stderr();
    EXPECT_EQ(*code, 0) << saver.Stderr();
    e2e::MovePointer(kPointerX, kPointerY);
  }

  // True when the saver is still running after `duration`.
  static bool KeepsRunningFor(e2e::Subprocess& saver, int milliseconds) {
    return !saver.WaitForExit(e2e::Milliseconds(milliseconds)).has_value();
  }

 private:
  static std::filesystem::path& Folder() {
    static std::filesystem::path folder;
    return folder;
  }
};
