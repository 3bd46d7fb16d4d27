// BACKEND      x11, for bench/ only: bare MIT-SHM transfers of the root.
// SUPPORTS     one screen-sized shared image on the default screen, filled
//              once with a pattern in the screen's format.
// LIMITATIONS  none of the saver's conversions, fallbacks or error reports.
// DEPENDS      Xlib, MIT-SHM (libXext), System V shared memory.
#include "platform/x11/bench/X11BareShm.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace platform::x11::bench {

struct BareShmScreen::Connection {
  Display* display = nullptr;
  Window root = 0;
  GC gc = nullptr;
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  bool attached = false;

  ~Connection() {
    if (display == nullptr) return;
    if (attached) XShmDetach(display, &segment);
    if (image != nullptr) {
      image->data = nullptr;
      XDestroyImage(image);
    }
    if (segment.shmaddr != nullptr) shmdt(segment.shmaddr);
    if (gc != nullptr) XFreeGC(display, gc);
    XCloseDisplay(display);
  }
};

std::unique_ptr<BareShmScreen> BareShmScreen::Open() {
  auto connection = std::make_unique<Connection>();
  connection->display = XOpenDisplay(nullptr);
  Display* display = connection->display;
  if (display == nullptr || !XShmQueryExtension(display)) return nullptr;
  const int screen = DefaultScreen(display);
  connection->root = RootWindow(display, screen);
  XGCValues values{};
  values.subwindow_mode = IncludeInferiors;
  values.graphics_exposures = False;
  connection->gc =
      XCreateGC(display, connection->root, GCSubwindowMode | GCGraphicsExposures, &values);
  connection->image = XShmCreateImage(
      display, DefaultVisual(display, screen), static_cast<unsigned>(DefaultDepth(display, screen)),
      ZPixmap, nullptr, &connection->segment, static_cast<unsigned>(DisplayWidth(display, screen)),
      static_cast<unsigned>(DisplayHeight(display, screen)));
  if (connection->image == nullptr) return nullptr;
  const size_t size =
      static_cast<size_t>(connection->image->bytes_per_line) * connection->image->height;
  connection->segment.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
  if (connection->segment.shmid < 0) return nullptr;
  void* address = shmat(connection->segment.shmid, nullptr, 0);
  shmctl(connection->segment.shmid, IPC_RMID, nullptr);
  if (address == reinterpret_cast<void*>(-1)) return nullptr;
  connection->segment.shmaddr = static_cast<char*>(address);
  connection->segment.readOnly = False;
  connection->image->data = connection->segment.shmaddr;
  // Some picture, already in the screen's format.
  for (size_t i = 0; i < size; ++i) {
    connection->image->data[i] = static_cast<char>((i * 2654435761u) >> 24);
  }
  if (!XShmAttach(display, &connection->segment)) return nullptr;
  XSync(display, False);
  connection->attached = true;
  return std::unique_ptr<BareShmScreen>(new BareShmScreen(std::move(connection)));
}

BareShmScreen::BareShmScreen(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

BareShmScreen::~BareShmScreen() = default;

int BareShmScreen::Width() const { return connection_->image->width; }

int BareShmScreen::Height() const { return connection_->image->height; }

void BareShmScreen::Put() {
  Connection& c = *connection_;
  XShmPutImage(c.display, c.root, c.gc, c.image, 0, 0, 0, 0, static_cast<unsigned>(c.image->width),
               static_cast<unsigned>(c.image->height), False);
  XSync(c.display, False);
}

void BareShmScreen::Get() {
  Connection& c = *connection_;
  XShmGetImage(c.display, c.root, c.image, 0, 0, AllPlanes);
}

}  // namespace platform::x11::bench
