// The desktop through KWin's own screenshot interface, for KDE Plasma,
// which offers no capture protocol: each output without the cursor, at its
// native size, open to programs whose installed .desktop file asks for it.
#pragma once

#include <string>

#include "platform/wayland/WaylandLayout.h"
#include "platform/wayland/WaylandOutputs.h"
#include "platform/wayland/WaylandPixels.h"

namespace platform::wayland {

enum class KWinCapture {
  kTaken,   // every output is in the picture
  kAbsent,  // no KWin, or one without the interface, on the session bus
  kFailed,  // KWin is there but refused or failed
};

// Every output into the picture where the layout puts it; otherwise a
// one-line reason in `why`.
KWinCapture CaptureOutputsByKWin(const Outputs& outputs, const Layout& layout,
                                 const PictureView& picture, std::string* why);

}  // namespace platform::wayland
