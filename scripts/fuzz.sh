#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ (address and undefined-behaviour
# sanitizers, never the default build) and runs one of them on a copy of its corpus.
#   scripts/fuzz.sh trace_file [seconds]        (default 600)
#   scripts/fuzz.sh legacy_reference [seconds]
#   scripts/fuzz.sh api_frame [seconds]
# Inputs are at most 64 KiB; a single allocation above 1 MiB or 2 GiB of memory in all counts
# as a failure. Findings land in build-fuzz/findings-<target>/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VANTOR_FUZZ_BUILD_DIR:-$root/build-fuzz}"
target="${1:?which target: trace_file, legacy_reference or api_frame}"
seconds="${2:-600}"

"$root/scripts/install-deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVANTOR_FUZZ=ON -DVANTOR_ASSERTIONS=OFF >/dev/null
cmake --build "$build" --target "vantor_fuzz_$target"

corpus="$build/corpus-$target"
findings="$build/findings-$target"
mkdir -p "$corpus" "$findings"
cp -n "$root/fuzz/corpus/$target/"* "$corpus/"
cd "$findings"
exec "$build/fuzz/vantor_fuzz_$target" "$corpus" -max_total_time="$seconds" -max_len=65536 \
    -malloc_limit_mb=1 -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
