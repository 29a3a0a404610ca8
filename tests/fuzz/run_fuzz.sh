#!/bin/sh
# run_fuzz.sh <fuzz binary> <seed folder> <compiler id> [max seconds]
# libFuzzer: a bounded run that writes new inputs into a fresh temporary folder, never
# into the committed seeds. The g++ driver runs every seed once.
set -eu
bin=$1
seeds=$2
compiler=$3
seconds=${4:-10}
if [ "$compiler" = "Clang" ]; then
  # New inputs go to a folder of this run's own beside the binary, away from the
  # temporary folder that the other tests use.
  mkdir -p "$(dirname "$bin")/work"
  work=$(mktemp -d "$(dirname "$bin")/work/$(basename "$bin").XXXXXX")
  trap 'rm -rf "$work"' EXIT
  # Bounded by count and by time, so a slow target cannot hold up the suite.
  "$bin" -runs=20000 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$work" "$seeds"
else
  "$bin" "$seeds"
fi
