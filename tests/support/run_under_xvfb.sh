#!/bin/sh
# run_under_xvfb.sh <command> [arguments]: runs a test command on a private virtual X
# server (a free display, 1280 x 1024 x 24). Exit 77 tells CTest to skip the test when
# no X server program is installed.
set -eu
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: xvfb-run or Xvfb is not installed (scripts/setup installs them)"
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
