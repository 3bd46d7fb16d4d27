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

// False, with a one-line reason in `why`, when there is no portal or it refused.
// The file the portal wrote for us is removed once read.
bool TakePortalScreenshot(PortalPicture* picture, std::string* why);

}  // namespace platform::wayland
