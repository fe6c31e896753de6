#!/usr/bin/env bash
# Runs the full-disk save tests on a 256 KB tmpfs mounted in a private mount namespace, so
# that nothing outside this run sees it. That needs root (CI runs as root); elsewhere the
# tests run without the file system and skip themselves.
# Usage: full-disk.sh <qc_hostile_tests>
set -u
program="$1"
filter="--gtest_filter=FullDisk.*"

if unshare --mount true 2>/dev/null; then
  folder="$(mktemp -d /tmp/qc-full-disk-XXXXXX)"
  trap 'rmdir "$folder"' EXIT
  unshare --mount --propagation private sh -c '
    mount -t tmpfs -o size=256k qc-full-disk "$1" 2>/dev/null || exit 77
    QC_FULL_DISK_FOLDER="$1" "$2" "$3"' sh "$folder" "$program" "$filter"
  status=$?
  [ "$status" -ne 77 ] && exit "$status"
fi
echo "no private mount namespace here: the full-disk tests skip"
"$program" "$filter"
