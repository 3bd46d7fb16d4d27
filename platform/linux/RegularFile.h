// Reading a file that must be a regular one, bit by bit, so that a reader
// can look at the first bytes before it takes the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class RegularFileReader {
 public:
  RegularFileReader() = default;
  ~RegularFileReader();
  RegularFileReader(const RegularFileReader&) = delete;
  RegularFileReader& operator=(const RegularFileReader&) = delete;

  // Opens `path` without waiting on it: false, with a one-line reason, for
  // a folder, a FIFO, a device or a socket (where a link leads to one
  // too), and for what cannot be opened.
  bool Open(const std::string& path, std::string& error);
  // Appends bytes until `bytes` holds `total` or the file ends; false, with
  // the reason, on a read error.
  bool ReadUpTo(size_t total, std::vector<uint8_t>& bytes, std::string& error);

 private:
  int fd_ = -1;
};

}  // namespace platform
