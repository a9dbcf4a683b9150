#!/usr/bin/env bash
# Builds the libFuzzer targets under the sanitizers and runs each for a bounded time, as many at
# once as there are cores.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# Runs one target; its last lines, and the whole of its output when it failed.
fuzz_one() {
    local target=$1 seconds=$2 output status=0
    output=$("$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 2>&1) || status=$?
    echo "fuzzed $(basename "$target") for ${seconds}s"
    if [ "$status" -ne 0 ]; then
        printf '%s\n' "$output"
        echo "fuzz target $(basename "$target") failed"
        return 1
    fi
    printf '%s\n' "$output" | tail -n 3
}
export -f fuzz_one

find build/fuzz/fuzz -maxdepth 1 -type f -perm -u+x -print0 | sort -z |
    xargs -0 -r -P "$(nproc)" -I '{}' bash -c 'fuzz_one "$1" "$2"' _ '{}' "$seconds"
