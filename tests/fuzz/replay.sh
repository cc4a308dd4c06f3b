#!/usr/bin/env bash
# Replays one fuzz target's seeds with the plain driver (replay_main.cpp):
# the corpus folder's files, and the seeds that <name>_seeds.sh makes afresh
# when the target has such a script.
#   tests/fuzz/replay.sh <target executable> <name>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$1 name=$2
seeds=$(mktemp -d "${TMPDIR:-/tmp}/zwl-replay-$name-XXXXXX")
trap 'rm -rf "$seeds"' EXIT
cp -r "$here/corpus/$name/." "$seeds/"
if [ -x "$here/${name}_seeds.sh" ]; then
  "$here/${name}_seeds.sh" "$seeds"
fi
exec "$bin" "$seeds"
