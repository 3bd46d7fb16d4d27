// BACKEND      x11: the refresh rate of the monitor under the target.
// SUPPORTS     RandR 1.2 and later: every active CRTC, its place and its
//              mode's timings (MonitorRefresh.cpp chooses the monitor).
// LIMITATIONS  read when asked, not followed: a mode changed later, or the
//              target moved to another monitor, keeps the rate it had;
//              servers whose modes have no timings (Xvfb) report none.
// DEPENDS      Xlib, libXrandr.
#include <X11/extensions/Xrandr.h>

#include <vector>

#include "platform/x11/MonitorRefresh.h"
#include "platform/x11/X11ForeignDisplayImpl.h"
#include "platform/x11/X11SharedRequests.h"
#include "platform/xlib/X11ErrorHandling.h"

namespace platform::x11 {
namespace {

const XRRModeInfo* FindMode(const XRRScreenResources& resources, RRMode id) {
  for (int i = 0; i < resources.nmode; ++i) {
    if (resources.modes[i].id == id) return &resources.modes[i];
  }
  return nullptr;
}

std::vector<MonitorMode> ReadMonitors(Display* display, Window root) {
  std::vector<MonitorMode> monitors;
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
      (major == 1 && minor < 2)) {
    return monitors;
  }
  ErrorTrap trap(display);
  // The current configuration, without making the server probe outputs.
  XRRScreenResources* resources = major > 1 || minor >= 3
                                      ? XRRGetScreenResourcesCurrent(display, root)
                                      : XRRGetScreenResources(display, root);
  if (resources == nullptr) return monitors;
  for (int i = 0; i < resources->ncrtc; ++i) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
    if (crtc == nullptr) continue;
    const XRRModeInfo* mode = crtc->mode != None ? FindMode(*resources, crtc->mode) : nullptr;
    if (mode != nullptr && crtc->width > 0 && crtc->height > 0) {
      MonitorMode monitor;
      monitor.rect = {crtc->x, crtc->y, crtc->x + static_cast<LONG>(crtc->width),
                      crtc->y + static_cast<LONG>(crtc->height)};
      monitor.dotClock = mode->dotClock;
      monitor.hTotal = mode->hTotal;
      monitor.vTotal = mode->vTotal;
      monitor.doubleScan = (mode->modeFlags & RR_DoubleScan) != 0;
      monitor.interlace = (mode->modeFlags & RR_Interlace) != 0;
      monitors.push_back(monitor);
    }
    XRRFreeCrtcInfo(crtc);
  }
  XRRFreeScreenResources(resources);
  if (trap.Failed()) monitors.clear();
  return monitors;
}

}  // namespace

double X11ForeignTarget::RefreshRate() {
  if (gone_) return 0;
  XWindowAttributes attributes{};
  RECT rect{};
  if (!ReadWindowPlace(x_, display_.Root(), window_, &attributes, &rect)) return 0;
  return RefreshHzUnder(rect, ReadMonitors(x_, display_.Root()));
}

}  // namespace platform::x11
