#!/usr/bin/env bash
# ThreadSanitizer run of the threaded core tests and bounded libFuzzer runs of every fuzz target.
# A race, crash, leak or sanitizer report fails the run. FUZZ_SECONDS sets the time per target.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
fuzz_seconds=${FUZZ_SECONDS:-60}

echo "== ThreadSanitizer build of the core tests"
CC=clang-14 CXX=clang++-14 cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DNORVAK_GUI=OFF -DNORVAK_SANITIZE=thread
cmake --build build-tsan --target comm_tests formula_tests
for t in comm_tests formula_tests; do
    echo "== TSan: $t (threaded tests)"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp" \
        ./build-tsan/tests/$t --gtest_filter='*Threads*'
done

echo "== libFuzzer build"
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DNORVAK_GUI=OFF -DNORVAK_TESTS=OFF -DNORVAK_FUZZ=ON -DNORVAK_SANITIZE=address,undefined
cmake --build build-fuzz
for target in build-fuzz/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue     # skips the build's own folders
    name=$(basename "$target")
    seeds="$root/fuzz/corpus/${name#fuzz_}"
    work=$(mktemp -d)
    echo "== Fuzzing $name for ${fuzz_seconds}s (seeds: $seeds)"
    # New inputs go to a scratch directory; the committed seeds are only read.
    UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" ASAN_OPTIONS="detect_leaks=1" \
        "$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=4096 -print_final_stats=1 "$work" "$seeds"
    rm -rf "$work"
done
echo "== Sanitizer and fuzz runs clean"
