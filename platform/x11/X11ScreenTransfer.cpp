// BACKEND      x11: screen capture and present.
// SUPPORTS     XShmGetImage/XShmPutImage through one screen-sized segment;
//              plain XGetImage/XPutImage when MIT-SHM is missing, refused
//              (a remote display) or switched off with
//              VITRASCOPE_X11_NO_SHM=1; any TrueColor format (see
//              X11PixelConversion.cpp); a screen that changes size.
// LIMITATIONS  reads the root window as the server shows it: under a
//              compositing manager that may lag the windows' own contents.
// DEPENDS      Xlib, MIT-SHM (libXext), System V shared memory.
#include "platform/x11/X11ScreenTransfer.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>

#include "platform/x11/X11ErrorHandling.h"

namespace platform::x11 {
namespace {

PixelRows RowsOf(const XImage& image) {
  PixelRows rows;
  rows.data = reinterpret_cast<unsigned char*>(image.data);
  rows.bytesPerLine = image.bytes_per_line;
  rows.bitsPerPixel = image.bits_per_pixel;
  rows.mostSignificantFirst = image.byte_order == MSBFirst;
  return rows;
}

}  // namespace

struct ScreenTransfer::SharedImage {
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  bool attached = false;
  Display* display = nullptr;

  ~SharedImage() {
    if (attached) XShmDetach(display, &segment);
    if (image != nullptr) {
      image->data = nullptr;  // the segment is not XDestroyImage's to free
      XDestroyImage(image);
    }
    if (segment.shmaddr != nullptr) shmdt(segment.shmaddr);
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
      sharedMemory_(sharedMemory && XShmQueryExtension(display)) {
  XGCValues values{};
  // Drawing on the root must cover its children too: the picture goes over every window.
  values.subwindow_mode = IncludeInferiors;
  values.graphics_exposures = False;
  gc_ = XCreateGC(display_, root_, GCSubwindowMode | GCGraphicsExposures, &values);
}

ScreenTransfer::~ScreenTransfer() {
  shared_.reset();
  client_.reset();
  XFreeGC(display_, gc_);
}

ScreenTransfer::SharedImage* ScreenTransfer::SharedImageFor(int screenWidth, int screenHeight) {
  if (!sharedMemory_) return nullptr;
  if (shared_ && shared_->image->width == screenWidth && shared_->image->height == screenHeight) {
    return shared_.get();
  }
  shared_.reset();
  auto shared = std::make_unique<SharedImage>();
  shared->display = display_;
  shared->image = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap,
                                  nullptr, &shared->segment, static_cast<unsigned>(screenWidth),
                                  static_cast<unsigned>(screenHeight));
  if (shared->image != nullptr) {
    const size_t size = static_cast<size_t>(shared->image->bytes_per_line) * screenHeight;
    shared->segment.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shared->segment.shmid >= 0) {
      void* address = shmat(shared->segment.shmid, nullptr, 0);
      if (address != reinterpret_cast<void*>(-1)) {
        shared->segment.shmaddr = static_cast<char*>(address);
        shared->image->data = shared->segment.shmaddr;
        shared->segment.readOnly = False;
        ErrorTrap trap(display_);
        XShmAttach(display_, &shared->segment);
        shared->attached = !trap.Failed();
      }
      // Marked for removal now, so the segment goes away with the process.
      shmctl(shared->segment.shmid, IPC_RMID, nullptr);
    }
  }
  if (shared->image == nullptr || !shared->attached) {
    sharedMemory_ = false;
    return nullptr;
  }
  shared_ = std::move(shared);
  return shared_.get();
}

XImage* ScreenTransfer::ClientImageFor(int screenWidth, int screenHeight) {
  if (client_ && client_->width == screenWidth && client_->height == screenHeight) {
    return client_.get();
  }
  client_.reset();
  XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                               nullptr, static_cast<unsigned>(screenWidth),
                               static_cast<unsigned>(screenHeight), 32, 0);
  if (image == nullptr) return nullptr;
  image->data = static_cast<char*>(
      std::calloc(static_cast<size_t>(image->bytes_per_line) * screenHeight, 1));
  if (image->data == nullptr) {
    XDestroyImage(image);
    return nullptr;
  }
  client_.reset(image);
  return image;
}

void ScreenTransfer::Capture(int screenWidth, int screenHeight, unsigned char* bits, int width,
                             int height) {
  const int columns = std::min(width, screenWidth);
  const int rows = std::min(height, screenHeight);
  if (columns <= 0 || rows <= 0) return;
  if (CaptureShared(screenWidth, screenHeight, bits, width, height)) return;
  CapturePlain(columns, rows, bits, width, height);
}

bool ScreenTransfer::CaptureShared(int screenWidth, int screenHeight, unsigned char* bits,
                                   int width, int height) {
  SharedImage* shared = SharedImageFor(screenWidth, screenHeight);
  if (shared == nullptr) return false;
  ErrorTrap trap(display_);
  if (!XShmGetImage(display_, root_, shared->image, 0, 0, AllPlanes) || trap.Failed()) {
    return false;
  }
  format_.ImageToPicture(RowsOf(*shared->image), std::min(width, screenWidth),
                         std::min(height, screenHeight), bits, width, height);
  return true;
}

void ScreenTransfer::CapturePlain(int columns, int rows, unsigned char* bits, int width,
                                  int height) {
  ErrorTrap trap(display_);
  XImage* image = XGetImage(display_, root_, 0, 0, static_cast<unsigned>(columns),
                            static_cast<unsigned>(rows), AllPlanes, ZPixmap);
  if (image == nullptr) return;
  std::unique_ptr<XImage, ImageDeleter> owned(image);
  if (trap.Failed()) return;
  format_.ImageToPicture(RowsOf(*image), columns, rows, bits, width, height);
}

void ScreenTransfer::Present(Drawable target, int x, int y, int screenWidth, int screenHeight,
                             const unsigned char* bits, int width, int height) {
  const int columns = std::min(width, screenWidth);
  const int rows = std::min(height, screenHeight);
  if (columns <= 0 || rows <= 0) return;
  if (SharedImage* shared = SharedImageFor(screenWidth, screenHeight)) {
    format_.PictureToImage(bits, width, height, columns, rows, RowsOf(*shared->image));
    XShmPutImage(display_, target, gc_, shared->image, 0, 0, x, y, static_cast<unsigned>(columns),
                 static_cast<unsigned>(rows), False);
  } else if (XImage* image = ClientImageFor(screenWidth, screenHeight)) {
    format_.PictureToImage(bits, width, height, columns, rows, RowsOf(*image));
    XPutImage(display_, target, gc_, image, 0, 0, x, y, static_cast<unsigned>(columns),
              static_cast<unsigned>(rows));
  }
  // The segment is rewritten next frame: the server must have read it. The
  // wait also keeps input from lagging behind a queue of frames.
  XSync(display_, False);
}

}  // namespace platform::x11
