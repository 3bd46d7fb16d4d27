// BACKEND      x11: screen capture and present.
// SUPPORTS     XShmGetImage/XShmPutImage through screen-sized segments;
//              plain XGetImage/XPutImage when MIT-SHM is missing, refused
//              (a remote display) or switched off with
//              VITRASCOPE_X11_NO_SHM=1; any TrueColor format (see
//              X11PixelConversion.cpp); a lent surface that needs no
//              conversion on 32-bit screens of the usual layout; a screen
//              that changes size.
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

bool HasSize(const XImage* image, int width, int height) {
  return image != nullptr && image->width == width && image->height == height;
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
  surfaceShared_.reset();
  surfaceClient_.reset();
  shared_.reset();
  client_.reset();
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
  shared->segment.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
  if (shared->segment.shmid < 0) return nullptr;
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

XImage* ScreenTransfer::ImageFor(std::unique_ptr<SharedImage>& shared, ClientImage& client,
                                 int screenWidth, int screenHeight) {
  if (sharedMemory_) {
    if (shared && HasSize(shared->image, screenWidth, screenHeight)) return shared->image;
    shared = MakeSharedImage(screenWidth, screenHeight);
    if (shared) return shared->image;
    sharedMemory_ = false;
  }
  shared.reset();
  if (!HasSize(client.get(), screenWidth, screenHeight)) {
    client = MakeClientImage(screenWidth, screenHeight);
  }
  return client.get();
}

void ScreenTransfer::PutImage(XImage* image, Drawable target, int x, int y, int columns,
                              int rows) {
  const bool shared = (shared_ && shared_->image == image) ||
                      (surfaceShared_ && surfaceShared_->image == image);
  if (shared) {
    XShmPutImage(display_, target, gc_, image, 0, 0, x, y, static_cast<unsigned>(columns),
                 static_cast<unsigned>(rows), False);
  } else {
    XPutImage(display_, target, gc_, image, 0, 0, x, y, static_cast<unsigned>(columns),
              static_cast<unsigned>(rows));
  }
  // A shared image is written again next frame: the server must have read
  // it. The wait also keeps input from lagging behind a queue of frames.
  XSync(display_, False);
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
  if (!sharedMemory_) return false;
  XImage* image = ImageFor(shared_, client_, screenWidth, screenHeight);
  if (!sharedMemory_ || image == nullptr) return false;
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
  const int columns = std::min(width, screenWidth);
  const int rows = std::min(height, screenHeight);
  if (columns <= 0 || rows <= 0) return;
  XImage* image = ImageFor(shared_, client_, screenWidth, screenHeight);
  if (image == nullptr) return;
  format_.PictureToImage(bits, width, height, columns, rows, RowsOf(*image));
  PutImage(image, target, x, y, columns, rows);
}

bool ScreenTransfer::LendSurface(int screenWidth, int screenHeight, const unsigned char* bits,
                                 int width, int height, platform::PresentSurface* surface) {
  if (lent_ || width <= 0 || height <= 0 || width > screenWidth || height > screenHeight) {
    return false;
  }
  surface_ = ImageFor(surfaceShared_, surfaceClient_, screenWidth, screenHeight);
  if (surface_ == nullptr || !format_.IsNativeBgrWord(RowsOf(*surface_))) return false;
  format_.PictureToImage(bits, width, height, width, height, RowsOf(*surface_));
  surface->pixels = reinterpret_cast<uint32_t*>(surface_->data);
  surface->pitch = surface_->bytes_per_line / 4;
  surface->fill = format_.Fill();
  lent_ = true;
  return true;
}

bool ScreenTransfer::PresentSurface(Drawable target, int x, int y, int screenWidth,
                                    int screenHeight, int width, int height) {
  if (!lent_ || !HasSize(surface_, screenWidth, screenHeight)) return false;
  const int columns = std::min(width, screenWidth);
  const int rows = std::min(height, screenHeight);
  if (columns > 0 && rows > 0) PutImage(surface_, target, x, y, columns, rows);
  return true;
}

}  // namespace platform::x11
