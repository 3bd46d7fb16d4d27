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
