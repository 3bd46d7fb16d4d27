#include "platform/linux/FileCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/Folders.h"

namespace platform {
namespace {

constexpr size_t kChunk = 1 << 16;

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // A failing close can mean written data was lost, so it counts.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

constexpr char kTemporaryPrefix[] = ".vitrascope-copy.";

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `path` still names the file open as `fd`.
bool StillNamed(const std::string& path, int fd) {
  struct stat named {};
  struct stat open {};
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && SameFile(named, open);
}

// The copy's data before it takes the target's name; removed unless it got
// that name. It is locked while it lives, so that a later copy can tell
// one left by a process that died (a signal, a crash) from one in use.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& folder) {
    // A sweep in another process may take a new file for a stale one in the
    // moment before it is locked: then it is made again.
    for (int attempt = 0; attempt < 3 && !Valid(); ++attempt) Make(folder);
  }
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool Valid() const { return !path_.empty(); }
  Descriptor& File() { return file_; }
  const std::string& Path() const { return path_; }
  // The data now lives under another name (or a second one): ours goes.
  void Installed() {
    ::unlink(path_.c_str());
    path_.clear();
  }
  void Renamed() { path_.clear(); }

 private:
  void Make(const std::string& folder) {
    std::string path = folder + "/" + kTemporaryPrefix + "XXXXXX";
    Descriptor file(::mkostemp(path.data(), O_CLOEXEC));
    if (!file.Valid()) return;
    if (::flock(file.Get(), LOCK_EX) != 0) {
      ::unlink(path.c_str());
      return;
    }
    if (!StillNamed(path, file.Get())) return;
    path_ = path;
    file_.Reset(file.Release());
  }

  std::string path_;
  Descriptor file_;
};

// Removes the temporary files of copies whose process is gone: those no
// one holds locked. A file that changes hands meanwhile is left alone.
void RemoveStaleTemporaries(const std::string& folder) {
  std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), &::closedir);
  if (directory == nullptr) return;
  while (const dirent* entry = ::readdir(directory.get())) {
    if (std::strncmp(entry->d_name, kTemporaryPrefix, sizeof kTemporaryPrefix - 1) != 0) continue;
    const std::string path = folder + "/" + entry->d_name;
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!file.Valid() || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) continue;  // a copy under way
    if (StillNamed(path, file.Get())) ::unlink(path.c_str());
  }
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool SameVersion(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The source for reading, or an invalid descriptor unless it is a regular
// file: opened without waiting, so that a FIFO (with or without a writer)
// is refused at once instead of holding the copy for ever.
Descriptor OpenRegularSource(const std::string& source, struct stat* status) {
  Descriptor input(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!input.Valid()) return input;
  if (::fstat(input.Get(), status) != 0 || !S_ISREG(status->st_mode)) input.Reset(-1);
  return input;
}

// Copies all of `from`; false on a read or write error, or when the source
// changed while it was read (another length or modification time than at
// the start): half of one version and half of another is no copy.
bool CopyData(int from, int to, const struct stat& atStart) {
  std::vector<char> buffer(kChunk);
  off_t copied = 0;
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) break;
    if (!WriteAll(to, buffer.data(), static_cast<size_t>(got))) return false;
    copied += got;
  }
  struct stat atEnd {};
  return ::fstat(from, &atEnd) == 0 && SameVersion(atStart, atEnd) && copied == atEnd.st_size;
}

// The process's file mode mask, which umask() only reads by setting it.
mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The source's permission bits as a new file of this process gets them:
// within the mask, as for any file it makes.
bool TakeAttributes(int fd, const struct stat& source) {
  if (::fchmod(fd, source.st_mode & 0777 & ~CurrentUmask()) != 0) return false;
  const struct timespec times[2] = {{0, UTIME_NOW}, source.st_mtim};
  return ::futimens(fd, times) == 0;
}

// Gives the temporary file the target's name without ever replacing an
// existing entry; a file system without the no-replace rename gets a hard
// link, which refuses an existing name just the same.
bool InstallNew(TemporaryFile& temporary, const std::string& target) {
  if (::renameat2(AT_FDCWD, temporary.Path().c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) ==
      0) {
    temporary.Renamed();
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(temporary.Path().c_str(), target.c_str()) != 0) return false;
  temporary.Installed();
  return true;
}

// rename() replaces the entry itself: a link at the target goes, the file
// it pointed to stays as it was.
bool InstallReplacing(TemporaryFile& temporary, const std::string& target) {
  if (::rename(temporary.Path().c_str(), target.c_str()) != 0) return false;
  temporary.Renamed();
  return true;
}

// The new name must survive a crash as well as the data.
void SyncFolder(const std::string& folder) {
  Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.Valid()) ::fsync(directory.Get());
}

// The bits a file the process makes afresh gets.
bool TakeNewFileMode(int fd) { return ::fchmod(fd, 0666 & ~CurrentUmask()) == 0; }

}  // namespace

int WriteFileAtomically(const std::string& target, const void* data, size_t size) {
  if (target.empty() || target.back() == '/') return EISDIR;
  const std::string folder = FolderOf(target);
  RemoveStaleTemporaries(folder);
  errno = 0;
  TemporaryFile temporary(folder);
  if (!temporary.Valid()) return errno != 0 ? errno : EIO;
  Descriptor& output = temporary.File();
  if (!WriteAll(output.Get(), static_cast<const char*>(data), size) ||
      !TakeNewFileMode(output.Get()) || ::fsync(output.Get()) != 0 || !output.Close() ||
      !InstallReplacing(temporary, target)) {
    return errno;
  }
  SyncFolder(folder);
  return 0;
}

bool CopyFileAtomically(const std::string& source, const std::string& target, bool failIfExists) {
  if (source.empty() || target.empty() || target.back() == '/') return false;
  struct stat sourceStat {};
  const Descriptor input = OpenRegularSource(source, &sourceStat);
  if (!input.Valid()) return false;
  struct stat existing {};
  if (failIfExists && ::lstat(target.c_str(), &existing) == 0) return false;

  const std::string folder = FolderOf(target);
  RemoveStaleTemporaries(folder);
  TemporaryFile temporary(folder);
  if (!temporary.Valid()) return false;
  Descriptor& output = temporary.File();
  if (!CopyData(input.Get(), output.Get(), sourceStat)) return false;
  if (!TakeAttributes(output.Get(), sourceStat)) return false;
  if (::fsync(output.Get()) != 0 || !output.Close()) return false;

  const bool installed =
      failIfExists ? InstallNew(temporary, target) : InstallReplacing(temporary, target);
  if (installed) SyncFolder(folder);
  return installed;
}

}  // namespace platform
