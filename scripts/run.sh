#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
scripts/deps.sh build
cmake --preset default >/dev/null
cmake --build --preset default
exec build/default/app/orlaveta
