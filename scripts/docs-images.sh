#!/usr/bin/env bash
# Makes the README's pictures in docs/images/: runs the end-to-end and application tests that
# take them (through the test command, with its own display and JACK server), copies their
# screenshots from build/artefacts/, and draws the include graph of the layers.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VANTOR_BUILD_DIR:-$root/build}"
images="$root/docs/images"

# "<suite>/<screenshot> <picture>": what each picture is, and the test that takes it.
pictures=(
    "e2e/road-10-running main-window-transfer"      # the main road: a live transfer function on the loopback
    "e2e/irsplDecay impulse-view"                   # an impulse capture with its decay markers
    "e2e/irsplAllBands impulse-all-bands"           # its "All Bands" table
    "e2e/irsplMeterLevel spl-meters"                # an SPL meter of a calibrated input
    "application/splHistoryLive spl-history"        # the history of a logged channel
)
tests='^e2e\.EndToEnd\.(TheMainRoad|ImpulseAndSplInOneRun)|^application\.Application\.TheHistoryFollowsALoggedChannel'

for entry in "${pictures[@]}"; do rm -f "$build/artefacts/${entry%% *}.png"; done
"$root/scripts/test.sh" -R "$tests"

mkdir -p "$images"
for entry in "${pictures[@]}"; do
    shot="$build/artefacts/${entry%% *}.png"
    [[ -f "$shot" ]] || { echo "no screenshot $shot: did its test run?" >&2; exit 1; }
    cp "$shot" "$images/${entry##* }.png"
done
"$root/scripts/check-include-order.sh" --dot | dot -Tsvg > "$images/include-graph.svg"
echo "pictures in $images: $(cd "$images" && ls | xargs)"
