#!/usr/bin/env bash
# A run of scripts/i386-sysroot exec that is killed (SIGKILL, no chance to
# clean up) leaves nothing behind: its binfmt_misc registration and mounts
# were never the host's, and its namespaces, with every process inside, end
# with it.
#   tests/i386/killed_run_leaves_nothing.sh      (needs the prepared sysroot)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
sysroot=$("$root/scripts/i386-sysroot" path)
work=$(mktemp -d "${TMPDIR:-/tmp}/zwl-kill-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "killed_run_leaves_nothing: FAILED: $*" >&2; exit 1; }

# What the host shows of the run: binfmt_misc mounts, mounts of the run's
# folder, the tmpfs that shows the sysroot to every user, and our
# registration wherever the host has binfmt_misc mounted.
host_traces() {
  grep -E " binfmt_misc | $work| zwl-i386-reach " /proc/self/mountinfo || true
  local dir
  for dir in $(awk '{ for (i = 7; i < NF; ++i) if ($i == "-") { if ($(i + 1) == "binfmt_misc") print $5; break } }' /proc/self/mountinfo); do
    if [ -e "$dir/zwl-i386" ]; then echo "registered on the host: $dir/zwl-i386"; fi
  done
  return 0
}

# Polls a condition about 600 times, 0.1 s apart.
wait_for() {  # description command...
  local what=$1; shift
  for _ in $(seq 1 600); do
    "$@" && return 0
    sleep 0.1
  done
  fail "gave up waiting for $what"
}

before=$(host_traces)

# The command inside runs 32-bit code (the sysroot's own loader, emulated),
# notes its registration, mounts and namespace, then waits to be killed.
setsid "$root/scripts/i386-sysroot" exec /bin/sh -c '
  "$1/lib/ld-linux.so.2" --version >"$0/ran32" 2>&1 &&
  cat /proc/sys/fs/binfmt_misc/zwl-i386 >"$0/registration" &&
  cat /proc/self/mountinfo >"$0/mounts.tmp" && readlink /proc/self/ns/mnt >"$0/ns.tmp" &&
  mv "$0/mounts.tmp" "$0/mounts" && mv "$0/ns.tmp" "$0/ns" && exec sleep 3600' "$work" "$sysroot" \
  </dev/null >"$work/out" 2>&1 &
run=$!
wait_for "the command inside to start" test -s "$work/ns"

grep -q "ld.so" "$work/ran32" || fail "no 32-bit code ran inside: $(cat "$work/ran32" "$work/out")"
grep -q "^enabled" "$work/registration" || fail "no registration inside"
grep -q " binfmt_misc " "$work/mounts" || fail "no binfmt_misc inside"
[ "$(host_traces)" = "$before" ] || fail "the host sees the run: $(host_traces)"

ns=$(cat "$work/ns")
# One find over /proc, not a readlink per process: a loaded machine has
# hundreds. The namespace's name ("mnt:[N]") is escaped for -lname.
ns_pattern=$(printf '%s' "$ns" | sed 's/[][*?\\]/\\&/g')
in_namespace() {
  [ -n "$(find /proc -mindepth 3 -maxdepth 3 -path '/proc/[0-9]*/ns/mnt' -lname "$ns_pattern" \
    -print -quit 2>/dev/null)" ]
}
in_namespace || fail "no process found in the run's namespace $ns"

kill -KILL "$run"
wait "$run" 2>/dev/null || true
no_process_left() { ! in_namespace; }
wait_for "the run's namespace to end" no_process_left
[ "$(host_traces)" = "$before" ] || fail "left after the kill: $(host_traces)"
echo "killed_run_leaves_nothing: passed"
