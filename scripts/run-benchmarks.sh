#!/usr/bin/env bash
# Runs every benchmark of the release build briefly (pass a longer minimum time for real figures).
set -euo pipefail
cd "$(dirname "$0")/.."
min_time="${1:-0.05}"
shopt -s nullglob
for bench in build/release/bench/*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    # A private session bus for those that talk to a notification server.
    dbus-run-session -- "$bench" --benchmark_min_time="$min_time"
done
