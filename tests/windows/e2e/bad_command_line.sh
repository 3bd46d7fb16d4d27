# An unrecognised command line: a message box captioned VITRASCOPE says
# "Ligne de commande non reconnu"; OK ends the program with exit code 0.
source "$(dirname "$0")/common.sh"

start_in "$work" "$VITRASCOPE_SCR" /x
program=$last_pid
box=$(probe VITRASCOPE) || fail "no message box"
echo "$box"
echo "$box" | grep -q $'^window\t#32770\t-\tVITRASCOPE$' || fail "not a message box captioned VITRASCOPE"
echo "$box" | grep -q -P '\tStatic\t-\tLigne de commande non reconnu$' ||
  fail "the box does not say \"Ligne de commande non reconnu\""
focus VITRASCOPE
xdotool key Return
wait_exit "$program" 60 || fail "OK did not end the program"
[ "$exit_code" = 0 ] || fail "exit code $exit_code (expected 0)"
echo "PASS: the box, then exit code 0"
