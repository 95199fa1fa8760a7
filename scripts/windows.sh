#!/usr/bin/env bash
# Builds the Windows program from this Linux machine: Qt for Windows once (scripts/windows-qt.sh,
# cached in build/windows-qt), then orlaveta.exe with mingw-w64 (the windows preset), and from it
# the portable zip and the installer in build/windows/packages:
#   orlaveta-<version>-win64.zip   the program and exactly the DLLs and plugins it loads
#   orlaveta-<version>-win64.exe   the installer (NSIS)
# With --test, then runs the Windows tests under wine: the core suite, the widget tests on an X
# server of their own (tests/windows/sesion.sh), the zip, the resources and the desktop test.
# Usage: scripts/windows.sh [--test] [JOBS]
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
test=false
if [[ ${1:-} == --test ]]; then
    test=true
    shift
fi
jobs=${1:-$(nproc)}
scripts/deps.sh build windows

scripts/windows-qt.sh "$jobs"
cmake --preset windows
cmake --build --preset windows --parallel "$jobs"
(cd build/windows && cpack -B packages)
ls -l build/windows/packages/*.zip build/windows/packages/*.exe

if $test; then
    # The widget tests share the session's one desktop and clipboard and take turns (RESOURCE_LOCK);
    # the rest runs beside them.
    tests/windows/sesion.sh build/windows/tests/windows/wine \
        ctest --preset windows --parallel "$jobs"
fi
