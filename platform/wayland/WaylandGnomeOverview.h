// GNOME Shell's overview, which holds every new window as one of its
// thumbnails: a saver mapped while it is open would neither cover the
// screen nor see the pointer.
#pragma once

namespace platform::wayland {

// Closes GNOME Shell's overview if it is open; nothing where GNOME Shell is
// not on the session bus. Waits a fraction of a second at most.
void LeaveGnomeOverview();

}  // namespace platform::wayland
