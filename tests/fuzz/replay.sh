#!/usr/bin/env bash
# Replays one fuzz target's seeds with the plain driver (replay_main.cpp):
# the corpus folder's files, and the seeds that <name>_seeds.sh makes afresh
# when the target has such a script.
#   tests/fuzz/replay.sh <target executable> <name>
# The scratch corpus is removed however the replay ends: the driver's exit
# status (a crash's too) is this script's, and a hangup, interrupt or
# termination stops the driver, removes the folder and ends the script by the
# same signal.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$1 name=$2
driver=
seeds=$(mktemp -d "${TMPDIR:-/tmp}/zwl-replay-$name-XXXXXX")
trap 'rm -rf "$seeds"' EXIT
stop() {
  trap - EXIT "$1"
  if [ -n "$driver" ]; then
    kill -TERM "$driver" 2>/dev/null || true
    wait "$driver" 2>/dev/null || true
  fi
  rm -rf "$seeds"
  kill -s "$1" $$
}
for signal in HUP INT TERM; do
  trap "stop $signal" "$signal"
done
cp -r "$here/corpus/$name/." "$seeds/"
if [ -x "$here/${name}_seeds.sh" ]; then
  "$here/${name}_seeds.sh" "$seeds"
fi
# Not exec'd (the folder would outlive it) and not in the foreground (a
# signal's trap would wait for the driver to end by itself).
"$bin" "$seeds" &
driver=$!
status=0
wait "$driver" || status=$?
exit "$status"
