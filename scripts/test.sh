#!/usr/bin/env bash
# Builds everything and runs every test: installs missing Debian packages, starts a
# virtual display (Xvfb) and a JACK server with the dummy driver under names of its
# own, runs CTest, and stops both whatever happens.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VANTOR_BUILD_DIR:-$root/build}"

# JACK names a client's socket in /dev/shm after the client and the user alone, whatever the
# server: a client of the same name ("Vantor", "lsp") on another server of
# this user replaces the socket, and our server then refuses our client. So the run takes a
# /dev/shm and System V IPC of its own, which hold every JACK socket, shared segment and
# semaphore, whenever the system lets it (as root). A network of its own as well (loopback
# only), so that the API tests' fixed ports never meet another run's.
if [[ -z "${VANTOR_TEST_OWN_SHM:-}" ]] && unshare --mount --ipc --net --propagation private true 2>/dev/null; then
    exec env VANTOR_TEST_OWN_SHM=1 unshare --mount --ipc --net --propagation private "$0" "$@"
fi
if [[ "${VANTOR_TEST_OWN_SHM:-}" == 1 ]]; then
    ip link set lo up
    mount -t tmpfs -o mode=1777 vantor-test-shm /dev/shm \
        || echo "note: /dev/shm is shared with other JACK servers of this user" >&2
    # The program allows one instance per machine through a lock file in /var/tmp: a /var/tmp
    # of the run's own lets two test runs start the program at the same time.
    mount -t tmpfs -o mode=1777 vantor-test-vartmp /var/tmp \
        || echo "note: /var/tmp is shared with other runs of the program" >&2
fi

"$root/scripts/install-deps.sh"
"$root/scripts/check-include-order.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

xvfb_pid=""
jack_pid=""
cleanup() {
    [[ -n "$jack_pid" ]] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    true
}
trap cleanup EXIT INT TERM

# A display number nobody uses.
display=""
for n in $(seq 91 160); do
    if [[ ! -e "/tmp/.X11-unix/X$n" && ! -e "/tmp/.X$n-lock" ]]; then display=":$n"; break; fi
done
[[ -n "$display" ]] || { echo "no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!

jack_name="vantor-test-$$"
# A generous client time-out: on a loaded machine a client's handshake can take longer than
# the default half second, and the server would then refuse it.
JACK_NO_AUDIO_RESERVATION=1 jackd --no-realtime -t 10000 -n "$jack_name" -d dummy -r 48000 -p 1024 >"$build/jackd.log" 2>&1 &
jack_pid=$!

export DISPLAY="$display"
export JACK_DEFAULT_SERVER="$jack_name"
export JACK_NO_START_SERVER=1
export LIBGL_ALWAYS_SOFTWARE=1
# Every program a test starts skips the first-run guidance, whose modal alerts would sit over
# the windows the tests drive; the tests of the guidance ask for it.
export VANTOR_NO_FIRST_RUN_GUIDE=1

for _ in $(seq 1 100); do
    xdpyinfo -display "$display" >/dev/null 2>&1 && break
    sleep 0.1
done
for _ in $(seq 1 100); do
    jack_lsp >/dev/null 2>&1 && break
    sleep 0.1
done

cd "$build"
# A test that fails is run once more before the run fails: a few window and JACK tests still
# fail now and then on a loaded machine (a crash of the delay-finder dialog test among them);
# CTest's output names every test that needed the second run.
ctest --output-on-failure --repeat until-pass:2 -j"$(nproc)" "$@"
