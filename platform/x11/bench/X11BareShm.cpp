// BACKEND      x11, for bench/ only: bare MIT-SHM transfers of the root.
// SUPPORTS     one screen-sized shared image on the default screen (two for
//              the queued puts), filled once with a pattern in the screen's
//              format.
// LIMITATIONS  none of the saver's conversions, fallbacks or error reports.
// DEPENDS      Xlib, MIT-SHM (libXext), System V shared memory.
#include "platform/x11/bench/X11BareShm.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace platform::x11::bench {

namespace {

// One screen-sized image and the segment behind it. The defaults mark what has not been made yet,
// so that FreeImage can undo a MakeImage that stopped halfway.
struct SharedImage {
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  bool attached = false;
  unsigned long put = 0;  // the serial of its last put
};

// On failure, what was made so far stays in `shared` and is released by ~Connection.
bool MakeImage(Display* display, SharedImage* shared) {
  const int screen = DefaultScreen(display);
  shared->image = XShmCreateImage(
      display, DefaultVisual(display, screen), static_cast<unsigned>(DefaultDepth(display, screen)),
      ZPixmap, nullptr, &shared->segment, static_cast<unsigned>(DisplayWidth(display, screen)),
      static_cast<unsigned>(DisplayHeight(display, screen)));
  if (shared->image == nullptr) return false;
  // Rows may be padded, so the size comes from the image's own stride: 7680 bytes per line and
  // 1080 rows make 8294400.
  const size_t size = static_cast<size_t>(shared->image->bytes_per_line) * shared->image->height;
  shared->segment.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
  if (shared->segment.shmid < 0) return false;
  void* address = shmat(shared->segment.shmid, nullptr, 0);
  // Marked for removal at once, whether or not shmat worked: the segment then goes with its last
  // detach, even if the process dies. Linux still lets the server attach it by id until then.
  shmctl(shared->segment.shmid, IPC_RMID, nullptr);
  if (address == reinterpret_cast<void*>(-1)) return false;
  shared->segment.shmaddr = static_cast<char*>(address);
  shared->segment.readOnly = False;
  shared->image->data = shared->segment.shmaddr;
  // Some picture, already in the screen's format.
  for (size_t i = 0; i < size; ++i) {
    // The cast keeps the low byte of the shifted product: i = 1 gives 0x9E, i = 2 gives 0x3C.
    shared->image->data[i] = static_cast<char>((i * 2654435761u) >> 24);
  }
  if (!XShmAttach(display, &shared->segment)) return false;
  // XShmAttach only queues the request; the round trip has the server process it before any put.
  XSync(display, False);
  shared->attached = true;
  return true;
}

void FreeImage(Display* display, SharedImage* shared) {
  if (shared->attached) XShmDetach(display, &shared->segment);
  if (shared->image != nullptr) {
    // The pixels belong to the segment, not to the image; shmdt lets go of them below.
    shared->image->data = nullptr;
    XDestroyImage(shared->image);
  }
  if (shared->segment.shmaddr != nullptr) shmdt(shared->segment.shmaddr);
}

}  // namespace

struct BareShmScreen::Connection {
  Display* display = nullptr;
  Window root = 0;
  GC gc = nullptr;
  SharedImage images[2];
  int next = 0;  // the image the next queued put sends

  // Also cleans up after an Open that gave up midway. Detaching the segments and freeing the GC
  // need the connection, so it closes last.
  ~Connection() {
    if (display == nullptr) return;
    for (SharedImage& shared : images) FreeImage(display, &shared);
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
  // Without this, the root's child windows would clip the puts.
  values.subwindow_mode = IncludeInferiors;
  values.graphics_exposures = False;
  connection->gc =
      XCreateGC(display, connection->root, GCSubwindowMode | GCGraphicsExposures, &values);
  if (!MakeImage(display, &connection->images[0])) return nullptr;
  return std::unique_ptr<BareShmScreen>(new BareShmScreen(std::move(connection)));
}

BareShmScreen::BareShmScreen(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

BareShmScreen::~BareShmScreen() = default;

int BareShmScreen::Width() const { return connection_->images[0].image->width; }

int BareShmScreen::Height() const { return connection_->images[0].image->height; }

void BareShmScreen::Put() {
  Connection& c = *connection_;
  XImage* image = c.images[0].image;
  XShmPutImage(c.display, c.root, c.gc, image, 0, 0, 0, 0, static_cast<unsigned>(image->width),
               static_cast<unsigned>(image->height), False);
  // The put asks for no completion event; this round trip ends only once the server has handled
  // it.
  XSync(c.display, False);
}

bool BareShmScreen::PutPipelined() {
  Connection& c = *connection_;
  if (c.images[1].image == nullptr && !MakeImage(c.display, &c.images[1])) return false;
  SharedImage& put = c.images[c.next];
  // Read before the put, because this is the serial the put will get.
  put.put = NextRequest(c.display);
  XShmPutImage(c.display, c.root, c.gc, put.image, 0, 0, 0, 0,
               static_cast<unsigned>(put.image->width), static_cast<unsigned>(put.image->height),
               True);
  c.next = 1 - c.next;
  // After the swap c.next is the other image. Its serial is still 0 on the first call, which
  // therefore returns without waiting.
  const unsigned long other = c.images[c.next].put;
  int completion = XShmGetEventBase(c.display) + ShmCompletion;
  XEvent event;
  // The signed difference survives a wrap of the serials: 50 processed with 51 awaited gives -1
  // and waits, 51 gives 0 and ends. Checked again after each event, as the one taken may belong to
  // an earlier put.
  while (other != 0 && static_cast<long>(LastKnownRequestProcessed(c.display) - other) < 0) {
    XIfEvent(
        c.display, &event,
        [](Display*, XEvent* queued, XPointer type) {
          // The completion's type depends on the extension's event base, so it comes in by
          // pointer. Events of other types stay queued.
          return queued->type == *reinterpret_cast<int*>(type) ? True : False;
        },
        reinterpret_cast<XPointer>(&completion));
  }
  return true;
}

void BareShmScreen::Get() {
  Connection& c = *connection_;
  // Overwrites the pattern in the first image, so later puts send what was read here. The call
  // waits for its reply and needs no XSync.
  XShmGetImage(c.display, c.root, c.images[0].image, 0, 0, AllPlanes);
}

}  // namespace platform::x11::bench
