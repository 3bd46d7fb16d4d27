#!/usr/bin/env bash
# `vitrascope /s` on a headless GNOME Shell whose overview is open, as a
# user may leave it before going idle: the overview closes, so the saver
# covers the screen rather than showing as one of its thumbnails, and the
# pointer reaches it: a 21 px move ends it with 0.
set -euo pipefail
. "$(dirname "$0")/gnome.sh"

start_gnome 640x480
use_user_settings 0 5000 0
start_user_pointer
point move 320 240
gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
  --method org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive '<true>' \
  >/dev/null || fail "GNOME Shell did not open its overview"
deadline=$((SECONDS + 10))
until overview_shown; do
  [ $SECONDS -lt $deadline ] || fail "the overview did not open"
  sleep 0.1
done
start_user_saver
deadline=$((SECONDS + 20))
while overview_shown; do
  [ $SECONDS -lt $deadline ] || fail "the overview stayed open over the saver: $(cat "$work/saver.err")"
  kill -0 "$saver_pid" 2>/dev/null || fail "the saver ended: $(cat "$work/saver.err")"
  sleep 0.1
done
shown_other_than up "$work/desktop.png"
point move 1 0 # its first position
point move 21 0
expect_exit 0 10
echo "gnome-overview: the overview closed as the saver came; a 21 px move ended it with 0"
