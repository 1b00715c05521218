#!/usr/bin/env bash
# Checks that dependencies point one way, bottom to top: a library under src/ includes and
# links only itself and the libraries listed before it in src/CMakeLists.txt
# (vantor_subsystems); the program's entry, src/application, may use them all.
# Prints every include or link that points upwards and fails if there is one.
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../src" && pwd)"

# The order, bottom first, as the build adds the libraries.
order="$(sed -n '/^set(vantor_subsystems/,/)/p' "$src/CMakeLists.txt" \
         | sed -e '1d' -e 's/)//' | xargs) application"

cd "$src"
{
    # "include <file> <line> <included path>" for every quoted include of ours
    grep -rn --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' \
         -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+/[^"]+"' . \
        | sed -E 's|^\./([^:]+):([0-9]+):.*"([^"]+)".*|include \1 \2 \3|'
    # "link <CMakeLists of a library> <target>" for every vantor_ target a library names
    grep -rno --include=CMakeLists.txt -E 'vantor_[a-z_]+' . \
        | sed -E 's|^\./([^:]+):[0-9]+:(.*)|link \1 \2|'
} | awk -v order="$order" '
    BEGIN { count = split(order, libs, " ") }
    # rank of the library a path lies in: the longest listed folder it starts with
    function rank(path,    i, best, length_) {
        best = 0; length_ = 0
        for (i = 1; i <= count; i++)
            if (index(path, libs[i] "/") == 1 && length(libs[i]) > length_) { best = i; length_ = length(libs[i]) }
        return best
    }
    function target_rank(target,    i, name) {
        for (i = 1; i <= count; i++) { name = "vantor_" libs[i]; gsub("/", "_", name); if (name == target) return i }
        return 0
    }
    $1 == "include" {
        own = rank($2); theirs = rank($4)
        if (own > 0 && theirs > own) {
            printf "src/%s:%s includes \"%s\" from %s, above %s\n", $2, $3, $4, libs[theirs], libs[own]; failures++
        }
    }
    $1 == "link" {
        own = rank($2); theirs = target_rank($3)
        if (own > 0 && theirs > own) {
            printf "src/%s links %s, above %s\n", $2, $3, libs[own]; failures++
        }
    }
    END {
        if (failures > 0) { printf "include order: %d upward dependencies (order: %s)\n", failures, order > "/dev/stderr"; exit 1 }
        printf "include order: every library uses only the ones below it (%s)\n", order
    }'
