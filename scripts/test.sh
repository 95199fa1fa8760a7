#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
scripts/deps.sh build test

cmake --preset default
cmake --build --preset default
ctest --preset default

# The Debian package of that build: its fields and files, desktop-file-validate, appstreamcli
# (pedantic) and lintian.
tests/packaging/check-package.sh build/default
