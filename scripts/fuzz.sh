#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ (address and undefined-behaviour
# sanitizers, never the default build) and runs one of them, or all of them side by side, on a
# copy of its corpus.
#   scripts/fuzz.sh <target> [seconds]      (default 600); targets: see fuzz/CMakeLists.txt
#   scripts/fuzz.sh all [seconds]           every target at once, each under nice -n 19, so that
#                                           other work keeps the processors; prints the runs of each
#   Further arguments go to libFuzzer, e.g. -jobs=4 -workers=4 for four processes on one target
#   (each writes its log to fuzz-<n>.log in the findings folder).
# Inputs are at most 64 KiB; a single allocation above 1 MiB, 2 GiB of memory in all or a run
# over 10 s counts as a failure. Findings land in build-fuzz/findings-<target>/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VANTOR_FUZZ_BUILD_DIR:-$root/build-fuzz}"
targets=$(sed -n '/^set(vantor_fuzz_targets/,/)/p' "$root/fuzz/CMakeLists.txt" | grep -o '[a-z_]*:' | tr -d ':')
target="${1:?which target: all, or one of: $(echo $targets)}"
seconds="${2:-600}"
extra=("${@:3}")

"$root/scripts/install-deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVANTOR_FUZZ=ON -DVANTOR_ASSERTIONS=OFF >/dev/null

launcher=""
run_one() {
    local name="$1" corpus="$build/corpus-$1" findings="$build/findings-$1"
    mkdir -p "$corpus" "$findings"
    cp -n "$root/fuzz/corpus/$name/"* "$corpus/"
    cd "$findings"
    $launcher "$build/fuzz/vantor_fuzz_$name" "$corpus" -max_total_time="$seconds" -max_len=65536 \
        -malloc_limit_mb=1 -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "${extra[@]}"
}

if [[ "$target" != all ]]; then
    echo "$targets" | grep -qx "$target" || { echo "no fuzz target $target" >&2; exit 2; }
    cmake --build "$build" --target "vantor_fuzz_$target"
    run_one "$target"
    exit
fi

cmake --build "$build" --target $(for t in $targets; do echo "vantor_fuzz_$t"; done)
launcher="nice -n 19"
pids=()
for t in $targets; do
    ( run_one "$t" ) >"$build/fuzz-$t.log" 2>&1 &
    pids+=("$!:$t")
done
failed=()
for entry in "${pids[@]}"; do
    pid="${entry%%:*}" name="${entry#*:}"
    if wait "$pid"; then status=clean; else status="FINDING (see $build/fuzz-$name.log)"; failed+=("$name"); fi
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-$name.log" | grep -o '[0-9]*$' || echo "?")
    printf '%-18s %10s runs  %s\n' "$name" "$runs" "$status"
done
# The report of each finding itself, so that a run whose logs are gone (a CI machine) still
# says what was found: the sanitizer's or libFuzzer's first error, its stack and the input.
for name in "${failed[@]}"; do
    echo "---- $name"
    grep -m1 -A40 -E '^==[0-9]+==(ERROR|WARNING)|ALARM: working|ERROR: libFuzzer|runtime error:' "$build/fuzz-$name.log" \
        | grep -v "^ *$" | cut -c1-200 | head -50 || tail -40 "$build/fuzz-$name.log"
    for input in "$build/findings-$name"/{crash,leak,timeout,oom,slow-unit}-*; do
        if [[ -f "$input" ]]; then echo "input $input:"; od -A d -t x1 "$input" | head -20; fi
    done
done
[[ ${#failed[@]} -eq 0 ]]
