// The desktop through the screenshot portal, for compositors that offer no
// capture protocol (KDE, GNOME). Plain types only: callers need no D-Bus
// or libpng headers.
#pragma once

#include <string>
#include <vector>

namespace platform::wayland {

// The whole desktop through org.freedesktop.portal.Screenshot (non-interactive),
// as 8-bit RGB rows, top-down, width*3 bytes a row, no padding.
struct PortalPicture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};

// How long to wait for the portal's answer. GNOME's asks the user once
// whether programs may take screenshots, in a dialog over everything that
// closing the request leaves on the screen.
enum class PortalWait {
  // Nobody is there to answer (the saver starts when the user is away): a
  // short bound, then the request is closed; on GNOME, no request at all
  // until the user has allowed screenshots.
  kUnattended,
  // The user asked for it and answers the dialog: two minutes.
  kUserPresent,
};

// The unattended bound: a portal that needs no answer from the user gives
// its picture in well under a second (GNOME's 0.1 to 0.4 s); the rest is
// room for a portal started on demand on a loaded machine.
constexpr int kUnattendedPortalSeconds = 5;

// False, with a one-line reason in `why`, when there is no portal or it
// refused. The file the portal wrote for us is removed once read, and so is
// one written by an answer that came after we stopped waiting.
bool TakePortalScreenshot(PortalPicture* picture, std::string* why,
                          PortalWait wait = PortalWait::kUnattended);

}  // namespace platform::wayland
