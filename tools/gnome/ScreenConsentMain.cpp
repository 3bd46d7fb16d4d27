// Asks the desktop, while the user is there, whether the saver may read
// the screen: the screenshot portal's own request, waited on while the
// user answers the dialog GNOME shows for it, and the outcome said. The
// user's answer is what the desktop stores; the picture is thrown away.
//
//   vitrascope-screen-consent
#include <cstdio>
#include <string>

#include "platform/wayland/WaylandPortalScreenshot.h"

int main(int argc, char**) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: vitrascope-screen-consent\n");
    return 2;
  }
  std::printf("Asking the desktop whether Vitrascope may read the screen: answer its dialog.\n");
  std::fflush(stdout);
  platform::wayland::PortalPicture picture;
  std::string why;
  if (!platform::wayland::TakePortalScreenshot(&picture, &why,
                                               platform::wayland::PortalWait::kUserPresent)) {
    std::printf(
        "Reading the screen is not allowed (%s): the saver melts a made-up desktop instead.\n",
        why.c_str());
    return 1;
  }
  std::printf("Reading the screen is allowed: the saver melts your own desktop.\n");
  return 0;
}
