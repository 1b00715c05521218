#!/usr/bin/env bash
# Checks that the folders under src/ are the layers and that dependencies point one way, bottom
# to top. The one list of layers is vantor_subsystems in src/CMakeLists.txt (bottom first; the
# build adds the libraries in that order); the program's entry, src/application, comes last.
# Fails, printing each, on
#   - a folder under src/ with a CMakeLists.txt of its own that the list does not name, or a
#     name in the list with no such folder, or a library inside another's folder listed above
#     it (the list and the folder tree say the same thing: a folder's parts lie below it);
#   - an include or a link of a library listed after the one that makes it (upwards);
#   - an include of a path under src/ that lies in no listed library.
#   scripts/check-include-order.sh           the check
#   scripts/check-include-order.sh --dot     the folders and their includes as a Graphviz
#                                            graph, bottom layer at the bottom, upward ones red
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../src" && pwd)"
mode="${1:-check}"

# The order, bottom first.
order="$(sed -n '/^set(vantor_subsystems/,/)/p' "$src/CMakeLists.txt" \
         | sed -e '1d' -e 's/)//' | xargs) application"

cd "$src"
folders="$(find . -mindepth 2 -name CMakeLists.txt -printf '%h\n' | sed 's|^\./||' | sort | xargs)"

{
    # "layer <folder>" for every folder that holds a library
    for folder in $folders; do echo "layer $folder"; done
    # "include <file> <line> <included path>" for every quoted include of ours
    grep -rn --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' \
         -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+/[^"]+"' . \
        | sed -E 's|^\./([^:]+):([0-9]+):.*"([^"]+)".*|include \1 \2 \3|'
    # "link <CMakeLists of a library> <target>" for every vantor_ target a library names
    grep -rno --include=CMakeLists.txt -E 'vantor_[a-z_]+' . \
        | sed -E 's|^\./([^:]+):[0-9]+:(.*)|link \1 \2|'
} | awk -v order="$order" -v mode="$mode" '
    BEGIN {
        count = split(order, libs, " "); for (i = 1; i <= count; i++) listed[libs[i]] = 1
        out = mode == "--dot" ? "/dev/stderr" : "/dev/stdout"
    }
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
    $1 == "layer" {
        present[$2] = 1
        if (!($2 in listed)) { printf "src/%s holds a library that the list of layers does not name\n", $2 > out; failures++ }
    }
    $1 == "include" {
        own = rank($2); theirs = rank($4)
        if (own == 0) next
        if (theirs == 0) {
            if ((getline line < $4) > 0) { printf "src/%s:%s includes \"%s\", which lies in no listed library\n", $2, $3, $4 > out; failures++ }
            close($4)
            next
        }
        if (theirs != own) edges[own SUBSEP theirs]++
        if (theirs > own) {
            printf "src/%s:%s includes \"%s\" from %s, above %s\n", $2, $3, $4, libs[theirs], libs[own] > out; failures++
        }
    }
    $1 == "link" {
        own = rank($2); theirs = target_rank($3)
        if (own > 0 && theirs > own) {
            printf "src/%s links %s, above %s\n", $2, $3, libs[own] > out; failures++
        }
    }
    END {
        for (i = 1; i <= count; i++)
        {
            if (!(libs[i] in present)) { printf "the list of layers names %s, but src/%s/CMakeLists.txt does not exist\n", libs[i], libs[i] > out; failures++ }
            for (j = 1; j < i; j++)
                if (index(libs[i], libs[j] "/") == 1) { printf "src/%s lies inside src/%s but is listed above it\n", libs[i], libs[j] > out; failures++ }
        }
        if (mode == "--dot") {
            # One row per layer, the bottom one at the bottom; an edge per pair of folders with
            # the number of includes, red where it points upwards.
            print "digraph includes {"
            print "  rankdir=TB; node [shape=box, fontname=\"sans\", fontsize=11]; edge [color=\"#8090a0\", arrowsize=0.6];"
            for (i = 1; i <= count; i++) printf "  \"%s\" [label=\"%d %s\"];\n", libs[i], i, libs[i]
            for (i = 2; i <= count; i++) printf "  \"%s\" -> \"%s\" [style=invis, weight=100];\n", libs[i], libs[i - 1]
            for (pair in edges) {
                split(pair, ends, SUBSEP)
                printf "  \"%s\" -> \"%s\" [label=\"%d\", fontsize=8%s];\n", libs[ends[1]], libs[ends[2]], edges[pair], (ends[2] > ends[1]) ? ", color=red, fontcolor=red" : ""
            }
            print "}"
            exit failures > 0
        }
        if (failures > 0) { printf "include order: %d faults against the layers (order: %s)\n", failures, order > "/dev/stderr"; exit 1 }
        printf "include order: every library uses only the ones below it (%s)\n", order
    }'
