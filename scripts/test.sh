#!/usr/bin/env bash
# Installs what is missing, builds Velmora with its tests and runs every test:
# the unit and window tests, the database tests on SQLite and on a PostgreSQL
# server the run starts itself, and short fuzzing runs of the SQL rewriter,
# the row filter and the settings reader.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --timeout 600 -j "$(nproc)"

# The rewriter, the row filter and the settings reader must survive any input:
# a short fuzzing run of each from its seeds.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DVELMORA_FUZZ=ON
cmake --build build-fuzz --target rewriter_fuzz filter_fuzz settings_fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fuzz() { # target, seed folder, seconds, what it proves
    mkdir -p "$work/$1"
    cp fuzz/corpus/"$2"/* "$work/$1"/
    if ! build-fuzz/bin/"$1" -max_total_time="$3" -timeout=5 -max_len=1024 \
        -artifact_prefix="$work/$1/" "$work/$1" >"$work/$1.log" 2>&1; then
        tail -n 40 "$work/$1.log"
        mkdir -p build-fuzz/findings
        cp "$work/$1"/crash-* "$work/$1"/timeout-* "$work/$1"/leak-* build-fuzz/findings/ 2>/dev/null || true
        echo "$1 found a fault; its input is in build-fuzz/findings/" >&2
        return 1
    fi
    tail -n 2 "$work/$1.log"
    echo "$1: $4"
}
seconds=${VELMORA_FUZZ_SECONDS:-30}
fuzz rewriter_fuzz rewriter "$seconds" "no crash, hang or changed literal"
fuzz filter_fuzz filter $(( (seconds + 1) / 2 )) "no crash, hang or undefined behaviour; typed values stay letters"
fuzz settings_fuzz settings $(( (seconds + 1) / 2 )) "no crash or hang; every value reads back as written"
