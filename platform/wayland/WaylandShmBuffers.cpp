// BACKEND      wayland: shared-memory buffers.
// SUPPORTS     memfd (sealed against shrinking) with a wl_shm pool, any
//              number of XRGB8888 buffers, release tracking; pages had in
//              one go (MADV_POPULATE_WRITE/READ, by hand before 5.14).
// LIMITATIONS  the memory is never resized: a surface of another size gets
//              buffers of its own.
// DEPENDS      libwayland-client, Linux memfd and madvise.
#include "platform/wayland/WaylandShmBuffers.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::wayland {
namespace {

void Released(void* data, wl_buffer* /*buffer*/) {
  static_cast<ShmBuffers::Buffer*>(data)->busy = false;
}
const wl_buffer_listener kBufferListener = {.release = Released};

}  // namespace

std::unique_ptr<ShmMemory> ShmMemory::Make(wl_shm* shm, size_t size) {
  if (shm == nullptr || size == 0 || size > INT32_MAX) return nullptr;
  const int fd = memfd_create("vitrascope-wayland", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return nullptr;
  std::unique_ptr<ShmMemory> memory(new ShmMemory);
  if (ftruncate(fd, static_cast<off_t>(size)) == 0) {
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data != MAP_FAILED) {
      memory->data_ = static_cast<unsigned char*>(data);
      memory->size_ = size;
      memory->pool_ = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
    }
  }
  close(fd);
  if (memory->pool_ == nullptr) return nullptr;
  return memory;
}

void PrefaultPages(void* data, size_t length, bool forWriting) {
  if (length == 0) return;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t from = reinterpret_cast<uintptr_t>(data);
  const uintptr_t start = from / page * page;
  const int advice = forWriting ? MADV_POPULATE_WRITE : MADV_POPULATE_READ;
  if (madvise(reinterpret_cast<void*>(start), length + (from - start), advice) != 0 &&
      errno == EINVAL && forWriting) {
    // Kernels before 5.14: touched by hand. Memory that cannot be had is
    // left to the first write, as without this.
    std::memset(data, 0, length);
  }
}

void ShmMemory::Prefault(size_t offset, size_t length, bool forWriting) {
  if (offset < size_) PrefaultPages(data_ + offset, std::min(length, size_ - offset), forWriting);
}

ShmMemory::~ShmMemory() {
  if (pool_ != nullptr) wl_shm_pool_destroy(pool_);
  if (data_ != nullptr) munmap(data_, size_);
}

std::unique_ptr<ShmBuffers> ShmBuffers::Make(wl_shm* shm, int width, int height, int count) {
  if (width <= 0 || height <= 0 || count <= 0) return nullptr;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  std::unique_ptr<ShmBuffers> buffers(new ShmBuffers);
  buffers->memory_ = ShmMemory::Make(shm, bytes * static_cast<size_t>(count));
  if (!buffers->memory_) return nullptr;
  buffers->width_ = width;
  buffers->height_ = height;
  buffers->bytes_ = bytes;
  for (int index = 0; index < count; ++index) {
    auto buffer = std::make_unique<Buffer>();
    const size_t offset = bytes * static_cast<size_t>(index);
    buffer->pixels = reinterpret_cast<uint32_t*>(buffers->memory_->data() + offset);
    buffer->buffer =
        wl_shm_pool_create_buffer(buffers->memory_->pool(), static_cast<int32_t>(offset), width,
                                  height, width * 4, WL_SHM_FORMAT_XRGB8888);
    wl_buffer_add_listener(buffer->buffer, &kBufferListener, buffer.get());
    buffers->buffers_.push_back(std::move(buffer));
  }
  return buffers;
}

ShmBuffers::~ShmBuffers() {
  for (auto& buffer : buffers_) wl_buffer_destroy(buffer->buffer);
}

void ShmBuffers::Prefault(int index) {
  if (index >= 0 && index < count()) memory_->Prefault(bytes_ * static_cast<size_t>(index), bytes_);
}

int ShmBuffers::Free(int avoid) const {
  for (int index = 0; index < count(); ++index) {
    if (index != avoid && !buffers_[static_cast<size_t>(index)]->busy) return index;
  }
  return -1;
}

}  // namespace platform::wayland
