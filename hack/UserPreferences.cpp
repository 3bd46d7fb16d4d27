/*
 * Finds out from the text of ~/.xscreensaver whether desktop pictures are allowed.
 * UserAllowsDesktopImages reads the whole file and hands it to AllowsDesktopImages, which works on
 * the text alone, line by line.
 */
#include "hack/UserPreferences.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/linux/Folders.h"

namespace {

constexpr std::string_view kGrabDesktopImages = "grabDesktopImages";

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsFalse(std::string_view value) {
  std::string lower(value);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower == "false" || lower == "off" || lower == "no" || lower == "0";
}

}  // namespace

bool AllowsDesktopImages(const std::string& text) {
  bool allowed = true;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::string_view rest = Trimmed(line);
    if (rest.substr(0, kGrabDesktopImages.size()) != kGrabDesktopImages) continue;
    rest = Trimmed(rest.substr(kGrabDesktopImages.size()));
    // The colon has to come next, so a longer name that merely starts the same way is passed over.
    if (rest.empty() || rest.front() != ':') continue;
    // The last such line wins. A value other than the false words, even an empty one, allows the
    // pictures.
    allowed = !IsFalse(Trimmed(rest.substr(1)));
  }
  return allowed;
}

bool UserAllowsDesktopImages() {
  std::ifstream file(platform::HomeDirectory() + "/.xscreensaver");
  if (!file) return true;
  std::ostringstream text;
  text << file.rdbuf();
  return AllowsDesktopImages(text.str());
}
