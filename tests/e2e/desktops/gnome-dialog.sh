#!/usr/bin/env bash
# The settings dialog on GNOME: `vitrascope /c` in a Wayland session opens
# its dialog over GNOME Shell's Xwayland, and Escape closes it.
set -euo pipefail
. "$(dirname "$0")/gnome.sh"

start_gnome 800x600
# Mutter's Xwayland takes its clients' credentials from this file.
auth="$(ls "$work/run"/.mutter-Xwaylandauth.* 2>/dev/null | head -n1 || true)"
[ -z "$auth" ] || export XAUTHORITY="$auth"
settings_dialog_opens
echo "gnome-dialog: the settings dialog opened over Xwayland ($DISPLAY) and closed"
