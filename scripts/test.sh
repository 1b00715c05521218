#!/usr/bin/env bash
# Builds everything and runs every test side by side: installs missing Debian packages, checks
# the include order, builds, and runs CTest on all cores. Each test starts in a rig of its own
# (scripts/test-rig.sh: a virtual display, a JACK dummy server, private /tmp, /dev/shm,
# /var/tmp, HOME and a loopback-only network), so no two tests share a display, a JACK server,
# the program's single-instance lock or an API port. A test that fails fails the run: nothing
# is retried. Arguments go to ctest, e.g. scripts/test.sh -R '^ui_spl\.' -j6
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VANTOR_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
"$root/scripts/check-include-order.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

export LIBGL_ALWAYS_SOFTWARE=1
# Every program a test starts skips the first-run guidance, whose modal alerts would sit over
# the windows the tests drive; the tests of the guidance ask for it.
export VANTOR_NO_FIRST_RUN_GUIDE=1

cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
