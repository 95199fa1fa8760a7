#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb, on a display number it picks itself) for the
# Windows programs that it starts under wine, with one wineserver for the wine prefix that they
# share, and stops the server and the wineserver again (by process id and by prefix) when the
# command ends. WINE is the build's runner of Windows programs (tests/windows/wine), which makes
# the prefix.
# Usage: sesion.sh WINE COMMAND [ARGUMENTS...]
set -euo pipefail
wine=$1
shift
# The build's own prefix, whatever the caller's environment names.
unset WINEPREFIX

work=$(mktemp -d "${TMPDIR:-/tmp}/orlaveta-wine.XXXXXX")
xvfb=
openbox=
wineserver=false
stop_all() {
    # Every wine process of the prefix, then the window manager and the server.
    if $wineserver; then
        wineserver -k 2>/dev/null || true
    fi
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

# One wineserver for the whole run, started once the prefix is made (making it waits for its own
# wineserver to end) and once the one that the build's test discovery may have left has ended.
# Without it each program that starts after a pause starts a wineserver (Debian's ends as soon as
# its last program has), and one that starts as the last one ends may lose the race and end at
# once, with nothing printed.
prefix=$("$wine" --prefix)
export WINEPREFIX=$prefix
if ! timeout 60 wineserver --wait || ! wineserver --persistent; then
    echo "sesion: a wineserver of $WINEPREFIX still runs after 60 s (another run of this build?)" >&2
    exit 1
fi
wineserver=true
# The processes of wine's own that the first program starts (services, devices, the COM server)
# live as long as the wineserver: started now, they keep no test's output open.
"$wine" cmd.exe /c exit </dev/null >"$work/wine.log" 2>&1 || {
    echo "sesion: wine's services did not start; its output:" >&2
    cat "$work/wine.log" >&2
    exit 1
}

status=0
"$@" || status=$?
exit "$status"
