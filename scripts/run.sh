#!/usr/bin/env bash
# Builds the application and starts it: installs missing Debian packages first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VANTOR_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target Vantor

if [[ -z "${DISPLAY:-}" ]]; then
    echo "No DISPLAY: start the application from a desktop session (or under Xvfb)." >&2
    exit 1
fi
exec "$build/bin/Vantor" "$@"
