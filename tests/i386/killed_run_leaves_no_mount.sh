#!/usr/bin/env bash
# A run in the i386 root that is killed (SIGKILL, no chance to clean up)
# leaves no mount behind: its mounts were never in the host's mount table,
# and its namespace, with every process inside, ends with it.
#   tests/i386/killed_run_leaves_no_mount.sh      (needs the prepared root)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
sysroot="$root/build-i386-root"
work=$(mktemp -d "$root/build-i386-cache/kill-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "killed_run_leaves_no_mount: FAILED: $*" >&2; exit 1; }
host_mounts_under_root() { grep -F " $sysroot" /proc/self/mountinfo || true; }

# Polls a condition about 600 times, 0.1 s apart (the root may be emulated and slow).
wait_for() {  # description command...
  local what=$1; shift
  for _ in $(seq 1 600); do
    "$@" && return 0
    sleep 0.1
  done
  fail "gave up waiting for $what"
}

[ -z "$(host_mounts_under_root)" ] || fail "mounts under the root before the run: $(host_mounts_under_root)"

# The command inside notes its mounts and its mount namespace, then waits
# to be killed.
setsid "$root/scripts/i386-root" exec /bin/sh -c \
  'cat /proc/self/mountinfo >"$0/mounts.tmp" && readlink /proc/self/ns/mnt >"$0/ns.tmp" &&
   mv "$0/mounts.tmp" "$0/mounts" && mv "$0/ns.tmp" "$0/ns" && exec sleep 3600' "$work" \
  </dev/null >"$work/out" 2>&1 &
run=$!
wait_for "the command inside the root to start" test -s "$work/ns"

grep -q " /proc " "$work/mounts" || fail "no /proc inside the root"
grep -q " /dev/pts " "$work/mounts" || fail "no /dev/pts inside the root"
grep -q " /dev/shm " "$work/mounts" || fail "no /dev/shm inside the root"
grep -q " /etc/hosts " "$work/mounts" || fail "no /etc/hosts inside the root"
[ -z "$(host_mounts_under_root)" ] || fail "the host sees the run's mounts: $(host_mounts_under_root)"

ns=$(cat "$work/ns")
in_namespace() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/ns/mnt" 2>/dev/null)" = "$ns" ] && return 0
  done
  return 1
}
in_namespace || fail "no process found in the run's namespace $ns"

kill -KILL "$run"
wait "$run" 2>/dev/null || true
no_process_left() { ! in_namespace; }
wait_for "the run's namespace to end" no_process_left
[ -z "$(host_mounts_under_root)" ] || fail "mounts left after the kill: $(host_mounts_under_root)"
echo "killed_run_leaves_no_mount: passed"
