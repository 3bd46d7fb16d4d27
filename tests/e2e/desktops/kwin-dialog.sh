#!/usr/bin/env bash
# The settings dialog on KDE Plasma: `vitrascope /c` in a Wayland session
# opens its dialog over KWin's Xwayland, and Escape closes it.
set -euo pipefail
namespace_net=1
. "$(dirname "$0")/kwin.sh"

start_kwin 800x600 1 1 xwayland
settings_dialog_opens
echo "kwin-dialog: the settings dialog opened over Xwayland ($DISPLAY) and closed"
