#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
scripts/deps.sh build
# The program alone: what only the tests need is neither installed nor built here.
cmake --preset app >/dev/null
cmake --build --preset app
exec build/app/app/orlaveta
