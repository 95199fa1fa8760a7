#!/usr/bin/env bash
# The benchmark: installs what is missing, builds the release preset and prints the table (how it
# measures: bench/bench.cpp). Arguments go to orlaveta-bench: --rondas N, --solo "Crear adorno",
# --markdown FILE (the tables as Markdown too).
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
scripts/deps.sh build test

cmake --preset release >/dev/null
cmake --build --preset release --target orlaveta-bench
# The fonts the tests choose, in the benchmark and every program it starts: a desktop's thousands
# of fonts would slow each start.
export FONTCONFIG_FILE=$PWD/build/release/fontconfig/fonts.conf
exec build/release/bench/orlaveta-bench "$@"
