# The same desktop picture melts to the same pixels on Windows as in the
# offline render of the Linux build, for every effect: MeltFrames captures
# the real screen, runs a fixed number of frames as the frame loop does and
# presents each; its picture and the screen afterwards must equal
# vitrascope-render's output byte for byte.
source "$(dirname "$0")/common.sh"

render=${VITRASCOPE_RENDER:-}
[ -x "$render" ] || fail "VITRASCOPE_RENDER does not name the Linux build's vitrascope-render ('$render')"
frames=8
make_picture "$work/desktop.ppm"

# effect, steps per frame, isFull
for run in "0 6000 0" "1 5000 1" "2 20000 1" "3 8000 0" "4 5000 1" "5 3000 0" "6 20000 0" "7 20000 1"; do
  read -r effect cycles full <<<"$run"
  name="effect$effect"
  show_picture "$work/desktop.ppm"
  wine "$MELT_FRAMES" "$effect" "$cycles" "$full" "$frames" "$(winepath -w "$work/$name-windows.ppm")"
  grab_screen "$work/$name-screen.ppm"
  hide_picture
  full_flag=()
  [ "$full" = 1 ] && full_flag=(--full)
  "$render" --effect "$effect" --cycles "$cycles" "${full_flag[@]}" --frames "$frames" \
    "$work/desktop.ppm" "$work/$name-linux.ppm" >/dev/null

  melted=$(differing_pixels "$work/desktop.ppm" "$work/$name-linux.ppm")
  [ "$melted" -gt 0 ] 2>/dev/null || fail "effect $effect: the render changed nothing ($melted)"
  picture=$(differing_pixels "$work/$name-linux.ppm" "$work/$name-windows.ppm")
  screen=$(differing_pixels "$work/$name-linux.ppm" "$work/$name-screen.ppm")
  echo "effect $effect, $cycles steps, isFull $full, $frames frames: $melted pixels melted;" \
       "differing from the render: picture $picture, screen $screen"
  [ "$picture" = 0 ] || fail "effect $effect: Windows picture differs from the render in $picture pixels"
  [ "$screen" = 0 ] || fail "effect $effect: the screen differs from the render in $screen pixels"
done
echo "PASS: all eight effects melt to the render's pixels"
