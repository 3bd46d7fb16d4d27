// Buffers in shared memory for one surface: a memfd mapped here, a wl_shm
// pool over it, wl_buffers that the compositor hands back when it is done
// reading them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/wayland/WaylandDisplay.h"

namespace platform::wayland {

// Has the kernel give the pages under [data, data + length) now, in one go,
// rather than one fault at a time on their first write (or, for memory only
// read, their first read): the memory must be writable (readable), and its
// pages' start mapped too.
void PrefaultPages(void* data, size_t length, bool forWriting = true);

// A mapped memfd and a wl_shm pool over it; the fd is closed as soon as
// the pool has it, so that none outlives its use.
class ShmMemory {
 public:
  // Null when the memory cannot be had.
  static std::unique_ptr<ShmMemory> Make(wl_shm* shm, size_t size);
  ~ShmMemory();
  ShmMemory(const ShmMemory&) = delete;
  ShmMemory& operator=(const ShmMemory&) = delete;

  unsigned char* data() const { return data_; }
  // Has the kernel give the pages of [offset, offset + length) (clipped to
  // the memory) now, as PrefaultPages does.
  void Prefault(size_t offset, size_t length, bool forWriting = true);
  wl_shm_pool* pool() const { return pool_; }

 private:
  ShmMemory() = default;
  unsigned char* data_ = nullptr;
  size_t size_ = 0;
  wl_shm_pool* pool_ = nullptr;
};

// `count` XRGB8888 buffers of width x height pixels, rows `width` apart.
class ShmBuffers {
 public:
  struct Buffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    bool busy = false;  // the compositor may be reading it
  };

  static std::unique_ptr<ShmBuffers> Make(wl_shm* shm, int width, int height, int count);
  ~ShmBuffers();
  ShmBuffers(const ShmBuffers&) = delete;
  ShmBuffers& operator=(const ShmBuffers&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int count() const { return static_cast<int>(buffers_.size()); }
  Buffer& at(int index) { return *buffers_[static_cast<size_t>(index)]; }
  // A buffer the compositor holds none of, other than `avoid`; -1 if none.
  int Free(int avoid) const;
  // Gives buffer `index` its memory ahead of its first frame.
  void Prefault(int index);

 private:
  ShmBuffers() = default;
  std::unique_ptr<ShmMemory> memory_;
  std::vector<std::unique_ptr<Buffer>> buffers_;
  int width_ = 0;
  int height_ = 0;
  size_t bytes_ = 0;  // one buffer's
};

}  // namespace platform::wayland
