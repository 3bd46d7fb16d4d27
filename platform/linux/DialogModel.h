// A modal dialog's state while it runs. (Extended by the dialog code.)
#pragma once

#include "platform/Win32.h"

namespace platform {

struct DialogModel {
  bool ended = false;
  INT_PTR result = 0;
};

}  // namespace platform
