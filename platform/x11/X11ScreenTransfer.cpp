// BACKEND      x11: screen capture and present.
// SUPPORTS     XShmGetImage/XShmPutImage through screen-sized segments:
//              memfds passed to the server where it takes them (MIT-SHM
//              1.2), so that no System V segment exists at all, else System
//              V segments (VITRASCOPE_X11_SHM_SYSV=1 forces them);
//              plain XGetImage/XPutImage when MIT-SHM is missing, refused
//              (a remote display) or switched off with
//              VITRASCOPE_X11_NO_SHM=1; any TrueColor format (see
//              X11Pixels.cpp); on 32-bit screens of the usual
//              layout, the image lent as the picture's surface, captured
//              into and presented from with no conversion at all; a screen
//              that changes size.
// LIMITATIONS  reads the root window as the server shows it: under a
//              compositing manager that may lag the windows' own contents.
// DEPENDS      Xlib, MIT-SHM (libXext; libxcb-shm for the memfds), memfd_create,
//              System V shared memory.
#include "platform/x11/X11ScreenTransfer.h"

#include <poll.h>
#include <pthread.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>

#include "platform/xlib/X11ErrorHandling.h"

namespace platform::x11 {
namespace {

// The longest the server is kept busy with our puts before one of them is
// waited for with nothing queued behind it. A server that always holds a
// request of ours serves other clients only when our time slice ends (some
// 20 ms): the pointer moves that end the run among them.
constexpr std::chrono::milliseconds kLongestBusy{2};

PixelRows RowsOf(const XImage& image) {
  PixelRows rows;
  rows.data = reinterpret_cast<unsigned char*>(image.data);
  rows.bytesPerLine = image.bytes_per_line;
  rows.bitsPerPixel = image.bits_per_pixel;
  rows.mostSignificantFirst = image.byte_order == MSBFirst;
  return rows;
}

bool HasSize(const XImage* image, int width, int height) {
  return image != nullptr && image->width == width && image->height == height;
}

// Holds back the signals that end a process while it lives, so that a
// segment made meanwhile is never left without its removal mark.
class TerminationHeld {
 public:
  TerminationHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~TerminationHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  TerminationHeld(const TerminationHeld&) = delete;
  TerminationHeld& operator=(const TerminationHeld&) = delete;

 private:
  sigset_t previous_;
};

// Tests stop here to end the process between the segment's creation and
// its attachment.
void PauseForTests(const char* made) {
  const char* pause = std::getenv("VITRASCOPE_TEST_SHM_PAUSE_MS");
  if (pause == nullptr || *pause == '\0') return;
  std::fprintf(stderr, "vitrascope: test pause after %s\n", made);
  std::fflush(stderr);
  std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(pause)));
}

// A segment of `size` bytes attached to this process and already marked for
// removal: it goes away with the last process attached to it (the server
// attaches after us), whatever ends this one. No signal ends the process
// between its creation and that mark.
bool MakeSegment(size_t size, XShmSegmentInfo* segment) {
  const TerminationHeld held;
  segment->shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
  if (segment->shmid < 0) return false;
  PauseForTests("shmget");
  void* address = shmat(segment->shmid, nullptr, 0);
  shmctl(segment->shmid, IPC_RMID, nullptr);
  if (address == reinterpret_cast<void*>(-1)) return false;
  segment->shmaddr = static_cast<char*>(address);
  return true;
}

// Whether the server takes a segment as a file descriptor (MIT-SHM 1.2).
bool ServerTakesSegmentFds(Display* display) {
  const char* sysV = std::getenv("VITRASCOPE_X11_SHM_SYSV");
  if (sysV != nullptr && std::strcmp(sysV, "1") == 0) return false;
  xcb_connection_t* connection = XGetXCBConnection(display);
  xcb_shm_query_version_reply_t* version =
      xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
  if (version == nullptr) return false;
  const bool takes =
      version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2);
  std::free(version);
  return takes;
}

// Memory of `size` bytes that only file descriptors name: it goes with the
// last mapping or descriptor, whatever ends the process. MAP_FAILED when
// it cannot be had; `fd` stays open for the server.
void* MapFdSegment(size_t size, int* fd) {
  *fd = memfd_create("vitrascope-screen", MFD_CLOEXEC);
  if (*fd < 0) return MAP_FAILED;
  PauseForTests("memfd_create");
  void* address = ftruncate(*fd, static_cast<off_t>(size)) == 0
                      ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, *fd, 0)
                      : MAP_FAILED;
  if (address == MAP_FAILED) close(*fd);
  return address;
}

}  // namespace

struct ScreenTransfer::SharedImage {
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  bool attached = false;
  size_t mappedBytes = 0;  // a memfd's mapping; 0 for a System V segment
  Display* display = nullptr;

  ~SharedImage() {
    if (attached) XShmDetach(display, &segment);
    if (image != nullptr) {
      image->data = nullptr;  // the segment is not XDestroyImage's to free
      XDestroyImage(image);
    }
    if (segment.shmaddr == nullptr) return;
    if (mappedBytes > 0) {
      munmap(segment.shmaddr, mappedBytes);
    } else {
      shmdt(segment.shmaddr);
    }
  }

  // Passes a new memfd of `size` bytes to the server; false, with nothing
  // attached, when it refuses it.
  bool AttachFdSegment(size_t size) {
    int fd = -1;
    void* address = MapFdSegment(size, &fd);
    if (address == MAP_FAILED) return false;
    segment.shmaddr = static_cast<char*>(address);
    segment.shmid = -1;
    mappedBytes = size;
    xcb_connection_t* connection = XGetXCBConnection(display);
    segment.shmseg = xcb_generate_id(connection);
    // XCB closes the descriptor once it is sent: the mapping keeps ours.
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_shm_attach_fd_checked(connection, segment.shmseg, fd, 0));
    attached = error == nullptr;
    std::free(error);
    return attached;
  }
};

void ScreenTransfer::ImageDeleter::operator()(XImage* image) const { XDestroyImage(image); }

ScreenTransfer::ScreenTransfer(Display* display, int screen, bool sharedMemory)
    : display_(display),
      root_(RootWindow(display, screen)),
      visual_(DefaultVisual(display, screen)),
      depth_(DefaultDepth(display, screen)),
      format_(static_cast<uint32_t>(visual_->red_mask), static_cast<uint32_t>(visual_->green_mask),
              static_cast<uint32_t>(visual_->blue_mask), depth_),
      sharedMemory_(sharedMemory && XShmQueryExtension(display)),
      fdSegments_(sharedMemory_ && ServerTakesSegmentFds(display)) {
  XGCValues values{};
  // Drawing on the root, or on a preview's host, must cover their children
  // too: the picture goes over every window inside the target.
  values.subwindow_mode = IncludeInferiors;
  values.graphics_exposures = False;
  gc_ = XCreateGC(display_, root_, GCSubwindowMode | GCGraphicsExposures, &values);
  if (sharedMemory_) completionEvent_ = XShmGetEventBase(display_) + ShmCompletion;
}

ScreenTransfer::~ScreenTransfer() {
  WaitForPresent();
  for (Slot& slot : slots_) {
    // The server lets go of the segments when the connection closes, just
    // after: detaching them now would make that close wait for it (some
    // 18 ms for two 3840 x 2160 segments), and the saver's exit with it.
    if (slot.shared) slot.shared->attached = false;
    slot.shared.reset();
    slot.client.reset();
  }
  XFreeGC(display_, gc_);
}

std::unique_ptr<ScreenTransfer::SharedImage> ScreenTransfer::MakeSharedImage(int width,
                                                                             int height) {
  auto shared = std::make_unique<SharedImage>();
  shared->display = display_;
  shared->image = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap,
                                  nullptr, &shared->segment, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height));
  if (shared->image == nullptr) return nullptr;
  const size_t size = static_cast<size_t>(shared->image->bytes_per_line) * height;
  shared->segment.readOnly = False;
  if (fdSegments_) {
    if (shared->AttachFdSegment(size)) {
      shared->image->data = shared->segment.shmaddr;
      return shared;
    }
    // Refused (a server that cannot map it): System V from now on.
    fdSegments_ = false;
    return MakeSharedImage(width, height);
  }
  if (!MakeSegment(size, &shared->segment)) return nullptr;
  shared->image->data = shared->segment.shmaddr;
  ErrorTrap trap(display_);
  XShmAttach(display_, &shared->segment);
  shared->attached = !trap.Failed();
  if (!shared->attached) return nullptr;
  return shared;
}

ScreenTransfer::ClientImage ScreenTransfer::MakeClientImage(int width, int height) {
  ClientImage image(XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                 nullptr, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 32, 0));
  if (!image) return nullptr;
  image->data =
      static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line) * height, 1));
  if (image->data == nullptr) return nullptr;
  return image;
}

bool ScreenTransfer::IsShared(const XImage* image) const {
  if (image == nullptr) return false;
  for (const Slot& slot : slots_) {
    if (slot.shared && slot.shared->image == image) return true;
  }
  return false;
}

XImage* ScreenTransfer::Image(Slot& slot, int screenWidth, int screenHeight) {
  if (slot.lent) return nullptr;
  // A second surface only pays in shared memory, where the server reads it
  // while the next frame is written into the first.
  const bool second = &slot != &slots_[0];
  if (sharedMemory_) {
    if (slot.shared && HasSize(slot.shared->image, screenWidth, screenHeight)) {
      return slot.shared->image;
    }
    slot.shared.reset();  // before the new one: never two screens' worth at once
    slot.shared = MakeSharedImage(screenWidth, screenHeight);
    if (slot.shared) return slot.shared->image;
    if (second) return nullptr;
    sharedMemory_ = false;
  }
  // Plain requests take the pixels as they are sent: a second image would
  // only cost memory.
  if (second) return nullptr;
  if (!HasSize(slot.client.get(), screenWidth, screenHeight)) {
    slot.client.reset();
    slot.client = MakeClientImage(screenWidth, screenHeight);
  }
  return slot.client.get();
}

void ScreenTransfer::PutImage(XImage* image, Drawable target, int x, int y, int columns, int rows,
                              bool notify) {
  if (IsShared(image)) {
    XShmPutImage(display_, target, gc_, image, 0, 0, x, y, static_cast<unsigned>(columns),
                 static_cast<unsigned>(rows), notify ? True : False);
  } else {
    XPutImage(display_, target, gc_, image, 0, 0, x, y, static_cast<unsigned>(columns),
              static_cast<unsigned>(rows));
  }
}

void ScreenTransfer::WaitForPresent() {
  if (!presenting_) return;
  // A shared image is written again soon: the server must have read it.
  // The wait also keeps input from lagging behind a queue of frames.
  XSync(display_, False);
  drained_ = std::chrono::steady_clock::now();
  presenting_ = false;
  for (Slot& slot : slots_) slot.presenting = false;
  DropCompletions();
}

void ScreenTransfer::WaitForSurface(int index) {
  if (index < 0 || index >= kPresentSurfaces || !slots_[index].presenting) return;
  Slot& slot = slots_[index];
  // Only a shared put announces its end; a plain one is waited for whole.
  if (!IsShared(slot.lentImage)) {
    WaitForPresent();
    return;
  }
  AwaitRequest(slot.putRequest);
  DropCompletions();
  slot.presenting = false;
  presenting_ = std::any_of(std::begin(slots_), std::end(slots_),
                            [](const Slot& other) { return other.presenting; });
}

void ScreenTransfer::AwaitRequest(unsigned long serial) {
  // Serials wrap: compared by their difference.
  auto handled = [this, serial] {
    return static_cast<long>(LastKnownRequestProcessed(display_) - serial) >= 0;
  };
  // Nothing is left to send meanwhile, so that no read hides in a write.
  XFlush(display_);
  while (!handled()) {
    // Unlike XPending, this reads what has come even while events wait in
    // the queue; every event and error read moves the last known request on.
    XEvent event;
    if (XCheckTypedEvent(display_, completionEvent_, &event) || handled()) continue;
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    if (poll(&connection, 1, -1) < 0 && errno != EINTR) break;
    if ((connection.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) break;
  }
  // A connection gone bad: the round trip meets it as every other request would.
  if (!handled()) XSync(display_, False);
}

void ScreenTransfer::DropCompletions() {
  if (completionEvent_ == 0) return;
  XEvent event;
  while (XCheckTypedEvent(display_, completionEvent_, &event)) {
  }
}

void ScreenTransfer::NormaliseFill(XImage& image, int columns, int rows) const {
  const uint32_t fill = format_.Fill();
  // Without such bits the pixel's other bits lie outside the depth, where
  // the server ignores them.
  if (fill == 0) return;
  for (int y = 0; y < rows; ++y) {
    uint32_t* row =
        reinterpret_cast<uint32_t*>(image.data + static_cast<size_t>(y) * image.bytes_per_line);
    for (int x = 0; x < columns; ++x) row[x] = (row[x] & 0xFFFFFFu) | fill;
  }
}

void ScreenTransfer::Capture(int screenWidth, int screenHeight, unsigned char* bits, int width,
                             int height) {
  WaitForPresent();
  const int columns = std::min(width, screenWidth);
  const int rows = std::min(height, screenHeight);
  if (columns <= 0 || rows <= 0) return;
  if (CaptureShared(screenWidth, screenHeight, bits, width, height)) return;
  CapturePlain(columns, rows, bits, width, height);
}

bool ScreenTransfer::CaptureShared(int screenWidth, int screenHeight, unsigned char* bits,
                                   int width, int height) {
  if (!sharedMemory_) return false;
  XImage* image = Image(slots_[0], screenWidth, screenHeight);
  if (!IsShared(image)) return false;
  ErrorTrap trap(display_);
  if (!XShmGetImage(display_, root_, image, 0, 0, AllPlanes) || trap.Failed()) return false;
  format_.ImageToPicture(RowsOf(*image), std::min(width, screenWidth),
                         std::min(height, screenHeight), bits, width, height);
  return true;
}

void ScreenTransfer::CapturePlain(int columns, int rows, unsigned char* bits, int width,
                                  int height) {
  ErrorTrap trap(display_);
  ClientImage image(XGetImage(display_, root_, 0, 0, static_cast<unsigned>(columns),
                              static_cast<unsigned>(rows), AllPlanes, ZPixmap));
  if (!image || trap.Failed()) return;
  format_.ImageToPicture(RowsOf(*image), columns, rows, bits, width, height);
}

void ScreenTransfer::Present(Drawable target, int x, int y, int screenWidth, int screenHeight,
                             const unsigned char* bits, int width, int height) {
  WaitForPresent();
  const int columns = std::min(width, screenWidth);
  const int rows = std::min(height, screenHeight);
  if (columns <= 0 || rows <= 0) return;
  ClientImage own;
  XImage* image = Image(slots_[0], screenWidth, screenHeight);
  if (image == nullptr && slots_[0].lent) {
    // Another picture holds the image: this one goes through its own.
    own = MakeClientImage(columns, rows);
    image = own.get();
  }
  if (image == nullptr) return;
  format_.PictureToImage(bits, width, height, columns, rows, RowsOf(*image));
  PutImage(image, target, x, y, columns, rows);
  XSync(display_, False);
}

bool ScreenTransfer::Lend(int index, XImage* image, platform::PresentSurface* surface) {
  Slot& slot = slots_[index];
  slot.lent = true;
  slot.lentImage = image;
  surface->pixels = reinterpret_cast<uint32_t*>(image->data);
  surface->pitch = image->bytes_per_line / 4;
  surface->fill = format_.Fill();
  return true;
}

bool ScreenTransfer::LendSurface(int index, int screenWidth, int screenHeight,
                                 const unsigned char* bits, int width, int height,
                                 platform::PresentSurface* surface) {
  WaitForPresent();
  if (index < 0 || index >= kPresentSurfaces || width <= 0 || height <= 0 || width > screenWidth ||
      height > screenHeight) {
    return false;
  }
  XImage* image = Image(slots_[index], screenWidth, screenHeight);
  if (image == nullptr || !format_.IsNativeBgrWord(RowsOf(*image))) return false;
  if (bits != nullptr) format_.PictureToImage(bits, width, height, width, height, RowsOf(*image));
  return Lend(index, image, surface);
}

bool ScreenTransfer::CaptureSurface(int index, int screenWidth, int screenHeight, int width,
                                    int height, platform::PresentSurface* surface) {
  WaitForPresent();
  if (index < 0 || index >= kPresentSurfaces || !sharedMemory_ || width <= 0 || height <= 0 ||
      width > screenWidth || height > screenHeight) {
    return false;
  }
  XImage* image = Image(slots_[index], screenWidth, screenHeight);
  if (!IsShared(image) || !format_.IsNativeBgrWord(RowsOf(*image))) return false;
  // Under a trap: the request fails when the screen shrank meanwhile, and
  // the picture is then captured the other way, with nothing to report.
  ErrorTrap trap(display_);
  if (!XShmGetImage(display_, root_, image, 0, 0, AllPlanes) || trap.Failed()) return false;
  NormaliseFill(*image, width, height);
  return Lend(index, image, surface);
}

void ScreenTransfer::QueueBehindOtherPut(int index) {
  // The other image's put may still be under way: this one queues behind
  // it, so that the server goes from one to the next without waiting for us,
  // unless it has been busy with us for long enough.
  if (std::chrono::steady_clock::now() - drained_ >= kLongestBusy) WaitForPresent();
  WaitForSurface(index);
}

void ScreenTransfer::StartPut(Slot& slot, Drawable target, int x, int y, int columns, int rows) {
  slot.putRequest = NextRequest(display_);
  PutImage(slot.lentImage, target, x, y, columns, rows, true);
  slot.presenting = true;
  presenting_ = true;
}

bool ScreenTransfer::PresentSurface(int index, Drawable target, int x, int y, int screenWidth,
                                    int screenHeight, int width, int height) {
  if (index < 0 || index >= kPresentSurfaces) return false;
  QueueBehindOtherPut(index);
  Slot& slot = slots_[index];
  if (!slot.lent || !HasSize(slot.lentImage, screenWidth, screenHeight)) return false;
  const int columns = std::min(width, screenWidth);
  const int rows = std::min(height, screenHeight);
  if (columns > 0 && rows > 0) {
    StartPut(slot, target, x, y, columns, rows);
    XFlush(display_);
  }
  return true;
}

bool ScreenTransfer::PresentSurfaceParts(int index, Drawable target, int screenWidth,
                                         int screenHeight, const XRectangle* parts, int count) {
  if (index < 0 || index >= kPresentSurfaces) return false;
  QueueBehindOtherPut(index);
  Slot& slot = slots_[index];
  if (!slot.lent || !HasSize(slot.lentImage, screenWidth, screenHeight)) return false;
  if (count <= 0) return true;
  XSetClipRectangles(display_, gc_, 0, 0, const_cast<XRectangle*>(parts), count, YXBanded);
  StartPut(slot, target, 0, 0, screenWidth, screenHeight);
  XSetClipMask(display_, gc_, None);
  XFlush(display_);
  return true;
}

void ScreenTransfer::ReturnSurface(int index) {
  WaitForPresent();
  if (index < 0 || index >= kPresentSurfaces) return;
  slots_[index].lent = false;
  slots_[index].lentImage = nullptr;
}

}  // namespace platform::x11
