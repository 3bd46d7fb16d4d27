# shellcheck shell=bash disable=SC2034 # status: the caller reads it
# Sourced by the end-to-end scripts' helpers (reliability/common.sh,
# wayland/common.sh):
#   wait_for_exit PID SECONDS
#       waits up to SECONDS for process PID to end; sets `status` to its
#       exit code (128 + signal when killed), or returns 1 while it still
#       runs. It looks every $exit_poll seconds (0.05 unless the sourcing
#       script sets another).

exit_poll=0.05

wait_for_exit() {
  local pid="$1" deadline=$(( SECONDS + $2 ))
  while kill -0 "$pid" 2>/dev/null; do
    if [ $SECONDS -ge $deadline ]; then
      # A zombie counts as ended.
      [ "$(ps -o stat= -p "$pid" 2>/dev/null | cut -c1)" = Z ] && break
      return 1
    fi
    # Also where the function is exported to a shell without the variable.
    sleep "${exit_poll:-0.05}"
  done
  status=0
  wait "$pid" || status=$?
  return 0
}
