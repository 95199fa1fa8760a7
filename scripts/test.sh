#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
scripts/deps.sh build test

# Every test starts its own display server where it needs one, so they run side by side.
jobs=$(nproc)

# Every test, hardening-check on the program and a whole session under strace among them.
cmake --preset default
cmake --build --preset default
ctest --preset default --parallel "$jobs"

# The whole suite again with AddressSanitizer and UBSan, leaks included.
cmake --preset asan
cmake --build --preset asan
ctest --preset asan --parallel "$jobs"

# The libFuzzer targets for the decoration logic and the UTF-16 boundary, about 20 s in all.
cmake --preset fuzz
cmake --build --preset fuzz
ctest --preset fuzz

# The Debian package of the default build: its fields and files, desktop-file-validate, appstreamcli
# (pedantic) and lintian.
tests/packaging/check-package.sh build/default
