/*
 * Opens a path, checks the opened descriptor with fstat, and keeps it only for a regular file.
 * Open has to succeed before ReadUpTo, which can be called again with a larger total to carry on
 * where it stopped.
 */
#include "platform/linux/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a FIFO, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  return "is a device, not a file";
}

}  // namespace

RegularFileReader::~RegularFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool RegularFileReader::Open(const std::string& path, std::string& error) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat status {};
  const bool known = ::fstat(fd, &status) == 0;
  if (!known || !S_ISREG(status.st_mode)) {
    // The reason is taken before close, which may change errno.
    error = known ? KindOf(status.st_mode) : std::strerror(errno);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool RegularFileReader::ReadUpTo(size_t total, std::vector<uint8_t>& bytes, std::string& error) {
  constexpr size_t kChunk = 1 << 16;
  while (bytes.size() < total) {
    const size_t at = bytes.size();
    // From empty with total 100000, a full first read takes 65536 bytes and the next asks for
    // 34464.
    bytes.resize(at + std::min(kChunk, total - at));
    const ssize_t got = ::read(fd_, bytes.data() + at, bytes.size() - at);
    // Drops the unfilled tail; a failed read counts as 0, so EINTR retries with the bytes
    // unchanged.
    bytes.resize(at + static_cast<size_t>(std::max<ssize_t>(got, 0)));
    if (got == 0) return true;
    if (got < 0 && errno != EINTR) {
      error = std::strerror(errno);
      return false;
    }
  }
  return true;
}

}  // namespace platform
