#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb, on a display number it picks itself) for the
# Windows programs that it starts under wine, and stops the server and the wine prefix's
# wineserver again (by process id and by prefix) when the command ends.
# Usage: sesion.sh WINEPREFIX COMMAND [ARGUMENTS...]
set -euo pipefail
export WINEPREFIX=$1
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/orlaveta-wine.XXXXXX")
xvfb=
openbox=
stop_all() {
    # Every wine process of the prefix, then the window manager and the server.
    wineserver -k 2>/dev/null || true
    if [[ -n $openbox ]]; then
        kill "$openbox" 2>/dev/null || true
        wait "$openbox" 2>/dev/null || true
    fi
    if [[ -n $xvfb ]]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap stop_all EXIT

Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
started=$SECONDS
until grep -q '^[0-9]' "$work/display"; do
    if ((SECONDS - started >= 60)) || ! kill -0 "$xvfb" 2>/dev/null; then
        echo "sesion: no display from Xvfb after $((SECONDS - started)) s; its log:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.05
done
export DISPLAY=:$(head -n 1 "$work/display")

# A window manager, as every Windows desktop has one: it activates the window shown.
openbox >"$work/openbox.log" 2>&1 &
openbox=$!
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    if ((SECONDS - started >= 60)) || ! kill -0 "$openbox" 2>/dev/null; then
        echo "sesion: openbox did not manage the screen after $((SECONDS - started)) s; its log:" >&2
        cat "$work/openbox.log" >&2
        exit 1
    fi
    sleep 0.05
done
status=0
"$@" || status=$?
exit "$status"
