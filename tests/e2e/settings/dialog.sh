# Sourced by the settings end-to-end scripts (they define fail).

# Waits up to 10 s for the "Configurations" dialog and prints its window id;
# fails with the contents of LOG when it never shows.
wait_for_dialog() {
  local log="$1" window=""
  for _ in $(seq 100); do
    window="$(xdotool search --name '^Configurations$' 2>/dev/null | head -n1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no dialog appeared; log: $(cat "$log")"
  # Let FLTK finish mapping and focusing it before keys or clicks arrive.
  sleep 0.3
  echo "$window"
}

# Sets X and Y to the top-left corner of WINDOW on the screen, for `click`.
dialog_origin() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
}

# Pixels of the dialog's base units: 7 x 15 per 4 x 8 dialog units.
px() { echo $(( ($1 * 7 + 2) / 4 )); }
py() { echo $(( ($1 * 15 + 4) / 8 )); }

# Clicks at dialog units (x, y) of the dialog whose corner dialog_origin set.
click() {
  xdotool mousemove $((X + $(px "$1"))) $((Y + $(py "$2"))) click 1
  sleep 0.2
}
