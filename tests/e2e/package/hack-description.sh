#!/usr/bin/env bash
# The hack's settings page for XScreenSaver (vitramelt.xml):
#   format XML DTD        valid against the structure of the hack descriptions
#                         XScreenSaver installs (they are checked against it
#                         too, when installed), each slider's default in range
#   args XML HACK         every argument the page can put on the command line
#                         accepted by the hack: it runs with it as the daemon
#                         would start it, until SIGTERM ends it (killed by it:
#                         143).
#                         Run under tests/e2e/with-xvfb.sh. HACK "" skips.
set -euo pipefail

mode="$1"
xml="$2"

fail() {
  echo "hack-description: $*" >&2
  exit 1
}

# xpath EXPRESSION: the string value of EXPRESSION in the page.
xpath() {
  xmllint --xpath "$1" "$xml"
}

# Prints each argument the page can add to the command, one a line: none,
# every list choice and check box, and every number at its low, default and
# high ends.
emitted_args() {
  local i count arg value
  echo
  count="$(xpath 'count(//option[@arg-set])')"
  for i in $(seq "$count"); do
    echo "$(xpath "string((//option[@arg-set])[$i]/@arg-set)")"
  done
  count="$(xpath 'count(//boolean)')"
  for i in $(seq "$count"); do
    echo "$(xpath "string((//boolean)[$i]/@arg-set | (//boolean)[$i]/@arg-unset)")"
  done
  count="$(xpath 'count(//number)')"
  for i in $(seq "$count"); do
    arg="$(xpath "string((//number)[$i]/@arg)")"
    for value in low default high; do
      echo "${arg//%/$(xpath "string((//number)[$i]/@$value)")}"
    done
  done
}

check_format() {
  local dtd="$1" installed=() i count low high default
  command -v xmllint >/dev/null || fail "xmllint is missing (scripts/setup.sh installs it)"
  shopt -s nullglob
  installed=(/usr/share/xscreensaver/config/*.xml)
  shopt -u nullglob
  # The structure is the one the daemon's own pages follow.
  if [ ${#installed[@]} -gt 0 ]; then
    xmllint --noout --dtdvalid "$dtd" "${installed[@]}" ||
      fail "XScreenSaver's own pages do not follow $dtd"
  fi
  xmllint --noout --dtdvalid "$dtd" "$xml" || fail "$xml does not follow $dtd"
  [ "$(xpath 'string(/screensaver/@name)')" = vitramelt ] || fail "the page is not named vitramelt"
  count="$(xpath 'count(//number)')"
  for i in $(seq "$count"); do
    low="$(xpath "string((//number)[$i]/@low)")"
    high="$(xpath "string((//number)[$i]/@high)")"
    default="$(xpath "string((//number)[$i]/@default)")"
    [ "$low" -le "$default" ] && [ "$default" -le "$high" ] ||
      fail "number $i: default $default outside $low...$high"
    [[ "$(xpath "string((//number)[$i]/@arg)")" == *%* ]] || fail "number $i: its arg has no %"
  done
  echo "hack-description: $xml follows the format (${#installed[@]} installed pages agree)"
}

check_args() {
  local hack="$1" command args pid status runs=0
  if [ -z "$hack" ]; then
    echo "hack-description: skipped: this build has no vitrascope-hack"
    exit 77
  fi
  command="$(xpath 'string(//command/@arg)')"
  while read -r args; do
    # As the daemon starts it: the page's command, then the choice.
    # shellcheck disable=SC2086
    "$hack" $command $args </dev/null >/dev/null 2>"$work/err" &
    pid=$!
    sleep 0.3
    kill -0 "$pid" 2>/dev/null || {
      wait "$pid" || true
      fail "the hack ended at once with \"$command $args\": $(cat "$work/err")"
    }
    kill -TERM "$pid"
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 143 ] || fail "the hack with \"$command $args\" ended with $status: $(cat "$work/err")"
    runs=$((runs + 1))
  done < <(emitted_args)
  echo "hack-description: the hack accepts all $runs arguments the page emits"
}

work="$(mktemp -d "${TMPDIR:-/tmp}/hack-description.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# A settings store of its own, not the user's.
export VITRASCOPE_REGISTRY="$work/registry.sqlite"
case "$mode" in
  format) check_format "$3" ;;
  args) check_args "$3" ;;
  *) fail "unknown mode $mode" ;;
esac
