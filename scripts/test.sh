#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
scripts/deps.sh build test windows

# Every test starts its own display server where it needs one, so they run side by side.
jobs=$(nproc)

# Qt for Windows (scripts/windows-qt.sh; nothing to do once it is in build/windows-qt) builds
# meanwhile, with its own log; the Windows stage at the end waits for it, and fails with it. It
# runs at the lowest priority, so that on a machine of two cores the desktop tests beside it still
# get the processor when they ask for it.
mkdir -p build
# (In a process group of its own, which goes with the script if the script stops first.)
setsid nice -n 19 scripts/windows-qt.sh "$jobs" >build/windows-qt.log 2>&1 </dev/null &
qt_windows=$!
trap '[[ -z ${qt_windows:-} ]] || kill -- "-$qt_windows" 2>/dev/null || true' EXIT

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

# The Windows program, cross-built with mingw-w64: its zip and installer, and its tests under wine
# (the core suite, the widget tests, the zip's contents, the resources and a desktop session).
status=0
wait "$qt_windows" || status=$?
qt_windows=
if ((status != 0)); then
    echo "Qt for Windows failed to build (status $status); the end of build/windows-qt.log:" >&2
    tail -n 40 build/windows-qt.log >&2
    exit "$status"
fi
cat build/windows-qt.log
scripts/windows.sh --test "$jobs"
