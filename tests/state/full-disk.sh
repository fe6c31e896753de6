#!/usr/bin/env bash
# Runs the full-disk save tests on a 256 KB tmpfs (and a read-only one) mounted in a private
# mount namespace, so that nothing outside this run sees them. That needs root (CI runs as
# root); elsewhere the tests run without the file systems and skip themselves.
# Usage: full-disk.sh <qc_hostile_tests>
set -u
program="$1"
filter="--gtest_filter=FullDisk.*"

if unshare --mount true 2>/dev/null; then
  folder="$(mktemp -d /tmp/qc-full-disk-XXXXXX)"
  readonly="$(mktemp -d /tmp/qc-read-only-XXXXXX)"
  trap 'rmdir "$folder" "$readonly"' EXIT
  unshare --mount --propagation private sh -c '
    mount -t tmpfs -o size=256k qc-full-disk "$1" 2>/dev/null || exit 77
    mount -t tmpfs -o ro,size=64k qc-read-only "$2" 2>/dev/null || exit 77
    QC_FULL_DISK_FOLDER="$1" QC_READ_ONLY_FOLDER="$2" "$3" "$4"' sh "$folder" "$readonly" "$program" "$filter"
  status=$?
  [ "$status" -ne 77 ] && exit "$status"
fi
echo "no private mount namespace here: the full-disk tests skip"
"$program" "$filter"
