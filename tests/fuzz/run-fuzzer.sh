#!/usr/bin/env bash
# Fuzzes one target for a bounded time over a scratch corpus seeded from the committed corpus and
# regression inputs. A crash fails the run and prints the input that caused it.
# Usage: run-fuzzer.sh FUZZER ENTRY FUZZ_SOURCE_DIR WORK_DIR SECONDS
set -uo pipefail

fuzzer="$1" entry="$2" source="$3" work="$4" seconds="$5"
corpus="$work/corpus/$entry"
artifacts="$work/artifacts/$entry"
mkdir -p "$corpus" "$artifacts"
rm -f "$artifacts"/*

seeds=()
for dir in "$source/corpus/$entry" "$source/regressions/$entry"; do
    [ -d "$dir" ] && seeds+=("$dir")
done

"$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}"
status=$?

for input in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
    [ -e "$input" ] || continue
    [ "$status" -eq 0 ] && status=1
    echo "=== failing input $(basename "$input"), $(stat -c %s "$input") bytes:"
    od -A x -t x1z -v "$input" | head -n 256
    echo "=== base64:"
    base64 -w 0 "$input"
    echo
    echo "=== once fixed, commit it under tests/fuzz/regressions/$entry/"
done

exit "$status"
