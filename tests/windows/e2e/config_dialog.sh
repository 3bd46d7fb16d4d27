# /c with a person at the keyboard: the "Configurations" dialog opens with
# the defaults, nothing is stored before OK, OK stores the four values in the
# registry, the next /c shows them, and Cancel changes nothing.
source "$(dirname "$0")/common.sh"

settings_clear
start_in "$work" "$VITRASCOPE_SCR" /c
dialog=$last_pid
controls=$(probe Configurations) || fail "no Configurations dialog"
echo "$controls"
for text in "Vitrascope V1.0" "Effect:" "Threshold:" "Cycles:" "IsFull:"; do
  echo "$controls" | grep -q -F "$text" || fail "the dialog shows no \"$text\""
done
expect_control() {
  echo "$controls" | grep -q -x -F "$1" || fail "expected control line \"$1\""
}
expect_control $'1002\tEdit\t-\t20'
expect_control $'1003\tEdit\t-\t5000'
expect_control $'1004\tButton\tunchecked\t'
expect_control $'1001\tComboBox\t-\tmedium'
settings_key_exists || fail "the settings key was not created at start-up"
[ -z "$(settings_values)" ] || fail "values stored before OK: $(settings_values)"

# Focus starts on OK; the tab order is OK, Cancel, effect, threshold,
# cycles, check box. Tabbing into a field selects its text.
focus Configurations
xdotool key --delay 150 Tab Tab Down Tab
xdotool type --delay 150 33
xdotool key --delay 150 Tab
xdotool type --delay 150 1234
xdotool key --delay 150 Tab space Return
wait_exit "$dialog" 60 || fail "OK did not close the dialog"
[ "$exit_code" = 1 ] || fail "exit code $exit_code after OK (expected 1)"

settings_values
[ "$(setting threshold)" = 33 ] || fail "threshold is '$(setting threshold)', expected 33"
[ "$(setting numEffect)" = 1 ] || fail "numEffect is '$(setting numEffect)', expected 1"
[ "$(setting nbCycles)" = 1234 ] || fail "nbCycles is '$(setting nbCycles)', expected 1234"
[ "$(setting isFull)" = 1 ] || fail "isFull is '$(setting isFull)', expected 1"

# Again: the stored values come back; another effect and Cancel keep them.
start_in "$work" "$VITRASCOPE_SCR" /c
dialog=$last_pid
controls=$(probe Configurations) || fail "no Configurations dialog the second time"
expect_control $'1002\tEdit\t-\t33'
expect_control $'1003\tEdit\t-\t1234'
expect_control $'1004\tButton\tchecked\t'
expect_control $'1001\tComboBox\t-\tglasse'
focus Configurations
xdotool key --delay 150 Tab Tab Down Down Escape
wait_exit "$dialog" 60 || fail "Escape did not close the dialog"
[ "$exit_code" = 1 ] || fail "exit code $exit_code after Cancel (expected 1)"
[ "$(setting numEffect)" = 1 ] || fail "Cancel changed numEffect to '$(setting numEffect)'"
[ "$(setting threshold)" = 33 ] || fail "Cancel changed threshold"
echo "PASS: OK stores 33, 1, 1234, 1; Cancel keeps them"
