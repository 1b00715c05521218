#!/usr/bin/env bash
# Runs one test program in a rig of its own: a virtual display (Xvfb), a JACK server with the
# dummy driver, and private /tmp, /dev/shm, /var/tmp, HOME, System V IPC, process table and
# network (loopback only). CTest starts every test through this script, so window and audio
# tests run side by side: no two share a display's focus, a JACK server, the program's
# single-instance lock (in /var/tmp) or an API port.
#
#   scripts/test-rig.sh build/bin/vantor_tests_<suite> [--gtest_filter=...]
#
# JACK names a client's socket in /dev/shm after the client and the user alone, whatever the
# server, so two servers need two /dev/shm. The namespaces need root, or a user namespace where
# the system allows one.
set -euo pipefail

if [[ "${VANTOR_TEST_RIG:-}" != inside ]]; then
    namespaces=(--mount --ipc --net --pid --fork --kill-child --mount-proc --propagation private)
    if [[ "$(id -u)" != 0 ]]; then
        unshare --map-root-user "${namespaces[@]}" true 2>/dev/null \
            || { echo "test-rig: cannot make private namespaces (needs root or user namespaces)" >&2; exit 2; }
        namespaces=(--map-root-user "${namespaces[@]}")
    fi
    # The rig's /tmp: a fresh folder on the disk /var/tmp lies on, not a tmpfs, so that the
    # tests' folders list their files as on a user's disk.
    own_tmp="$(mktemp -d /var/tmp/vantor-test-rig-XXXXXX)"
    chmod 1777 "$own_tmp"
    status=0
    env VANTOR_TEST_RIG=inside VANTOR_TEST_RIG_TMP="$own_tmp" unshare "${namespaces[@]}" "$0" "$@" || status=$?
    rm -rf "$own_tmp"
    exit "$status"
fi

ip link set lo up
# A test program inside /tmp would vanish under a private /tmp: there it keeps the shared one.
case "$(readlink -f "$1")" in
    /tmp/*) ;;
    *) mount --bind "$VANTOR_TEST_RIG_TMP" /tmp ;;
esac
mount -t tmpfs -o mode=1777 vantor-test-shm /dev/shm
mount -t tmpfs -o mode=1777 vantor-test-vartmp /var/tmp
# Xvfb compiles its keymap into /var/lib/xkb under a name made of the display number alone,
# which is the same in every rig.
[[ -d /var/lib/xkb ]] && mount -t tmpfs vantor-test-xkb /var/lib/xkb
export HOME=/tmp/home
mkdir -p "$HOME"

export JACK_DEFAULT_SERVER=vantor-test
export JACK_NO_START_SERVER=1
# A generous client time-out: on a loaded machine a client's handshake can take longer than
# the default half second, and the server would then refuse it.
JACK_NO_AUDIO_RESERVATION=1 jackd --no-realtime -t 10000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 \
    >/tmp/jackd.log 2>&1 &

# Xvfb writes its display number to the pipe once it accepts clients.
exec {ready}<> <(:)
Xvfb -displayfd "$ready" -screen 0 1600x1000x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
read -r -t 60 -u "$ready" display || { echo "test-rig: Xvfb did not start" >&2; cat /tmp/xvfb.log >&2; exit 2; }
export DISPLAY=":$display"

# jack_wait looks only once a second: a quicker look saves most of a second a test. Each look
# has a deadline: a server that hangs would otherwise hold the rig for ever.
for _ in $(seq 1 3000); do
    timeout 10 jack_lsp >/dev/null 2>&1 && break
    sleep 0.02
done
timeout 10 jack_lsp >/dev/null 2>&1 || { echo "test-rig: the JACK server did not start" >&2; cat /tmp/jackd.log >&2; exit 2; }

# The test runs as a child, not in place of this shell: the namespace's first process must
# outlive it so that every process the test left behind ends with the rig.
status=0
"$@" || status=$?
exit "$status"
