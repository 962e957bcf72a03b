#!/usr/bin/env bash
# Runs a Windows console program under wine inside a pseudo-terminal of 80x25, so that wine
# gives it a console without a display: run-in-pty.sh WINE PROGRAM [ARGUMENTS...]. The
# pseudo-terminal's input stays open (a FIFO held open for reading and writing, no data),
# and the program's own output goes to a file that is shown afterwards, so that it never
# mixes with the console the program drives. Exits with the program's exit status.
set -u
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkfifo "$scratch/input"
command="stty rows 25 cols 80; exec $(printf '%q ' "$@") >$(printf '%q' "$scratch/log") 2>&1"
timeout -k 10 "${DEZARIDU_PTY_TIMEOUT:-540}" \
  script -qfec "$command" /dev/null <>"$scratch/input" >/dev/null
status=$?
cat "$scratch/log"
# A run cut short by the timeout may leave wine's programs behind: they are ended with the
# prefix's server, so that the wait for the server to end does not hang.
if [ "$status" -ge 124 ] && [ -x "$(dirname "$1")/wineserver" ]; then
  echo "run-in-pty: timed out, wine's programs in this prefix are ended" >&2
  "$(dirname "$1")/wineserver" -k
fi
exit "$status"
