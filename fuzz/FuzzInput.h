// Helpers the fuzz targets share: their inputs are lines of text (one
// operation each), so that the seed corpora stay readable and a crash input
// says what it did.
#pragma once

#include <sanitizer/common_interface_defs.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

// The input cut at its line breaks; a NUL ends a line too, since the
// program's texts never hold one.
inline std::vector<std::string> Lines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n' || c == '\0') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// Takes the first blank-separated word off `line`.
inline std::string Word(std::string& line) {
  const size_t blank = line.find(' ');
  std::string word = line.substr(0, blank);
  line = blank == std::string::npos ? std::string() : line.substr(blank + 1);
  return word;
}

// A decimal number (any int range, saturated), 0 when there is none.
inline int32_t Number(const std::string& word) {
  const long long value = std::strtoll(word.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// A broken promise of the code under test: report it and crash, so that
// libFuzzer keeps the input. The report goes where the sanitizers' go, which
// stays open when fuzz/run closes the program's own stderr.
[[noreturn]] inline void Fail(const std::string& what) {
  __sanitizer_report_error_summary(("fuzz check failed: " + what).c_str());
  std::abort();
}

inline void Check(bool condition, const std::string& what) {
  if (!condition) Fail(what);
}

}  // namespace fuzz
