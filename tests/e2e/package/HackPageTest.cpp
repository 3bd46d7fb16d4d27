// The XScreenSaver settings page lists the effects as the Configurations
// dialog does: the same names in the same order, each choosing its own number.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "settings/ConfigDialog.h"

namespace {

using Attributes = std::map<std::string, std::string>;

// XML's named entities ("black &amp; with glasse").
std::string DecodeEntities(const std::string& text) {
  static const std::regex entity("&(amp|lt|gt|quot|apos);");
  static const std::map<std::string, std::string> named = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
  std::string out;
  auto last = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), entity), end; it != end; ++it) {
    out.append(last, text.cbegin() + it->position());
    out += named.at((*it)[1]);
    last = text.cbegin() + it->position() + it->length();
  }
  out.append(last, text.cend());
  return out;
}

// The attributes of every <option> inside <select id="ID">.
std::vector<Attributes> SelectOptions(const std::string& page, const std::string& id) {
  const std::regex select("<select\\s+id=\"" + id + "\"\\s*>([\\s\\S]*?)</select>");
  std::smatch body;
  if (!std::regex_search(page, body, select)) return {};
  const std::string options = body[1];
  const std::regex tag("<option\\b([^>]*)/>");
  const std::regex attribute("([A-Za-z_-]+)=\"([^\"]*)\"");
  std::vector<Attributes> result;
  for (std::sregex_iterator it(options.begin(), options.end(), tag), end; it != end; ++it) {
    const std::string text = (*it)[1];
    Attributes attributes;
    for (std::sregex_iterator a(text.begin(), text.end(), attribute); a != end; ++a) {
      attributes[(*a)[1]] = DecodeEntities((*a)[2]);
    }
    result.push_back(attributes);
  }
  return result;
}

std::string ReadPage() {
  std::ifstream file(VITRASCOPE_HACK_XML);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(HackPageTest, EffectListIsTheDialogs) {
  const std::vector<Attributes> options = SelectOptions(ReadPage(), "effect");
  ASSERT_EQ(options.size(), static_cast<size_t>(kEffectCount) + 1) << "the saved choice and eight";
  // The first passes nothing, so the saved setting applies.
  EXPECT_EQ(options[0].count("arg-set"), 0u);
  for (int effect = 0; effect < kEffectCount; ++effect) {
    const Attributes& option = options[effect + 1];
    EXPECT_EQ(option.at("_label"), kEffectNames[effect]) << "effect " << effect;
    ASSERT_EQ(option.count("arg-set"), 1u) << "effect " << effect;
    EXPECT_EQ(option.at("arg-set"), "--effect " + std::to_string(effect));
  }
}

}  // namespace
