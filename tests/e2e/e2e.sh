#!/usr/bin/env bash
# Runs one module of the desktop tests on a desktop of its own: an X server (Xvfb, on a display
# number it picks itself), the openbox window manager and a private D-Bus session, with a HOME and
# an XDG_RUNTIME_DIR of their own so that nothing of the machine's session gets in. Everything it
# starts it stops again by process id.
#
# desktop.py starts the accessibility bus as it is imported, before any program, so that Qt joins
# it. ORLAVETA_E2E_ACCESSIBILITY=off leaves the bus out, for a module that must see the program as
# it runs without one (the strace session: once the bus runs, Qt connects to it whatever it is told).
#
# Usage: e2e.sh PROGRAM OUTPUT_DIR MODULE [unittest arguments...]
# MODULE is a module beside this script, or the path of a test file elsewhere (it still imports
# desktop.py).
set -euo pipefail
program=$(readlink -f "$1")
output=$(mkdir -p "$2" && readlink -f "$2")
module=$3
shift 3
here=$(dirname "$(readlink -f "$0")")
python_path=$here
if [[ $module == */* ]]; then
    [[ -f $module ]] || { echo "e2e: no test file at $module" >&2; exit 1; }
    python_path+=:$(dirname "$(readlink -f "$module")")
    module=$(basename "$module" .py)
fi
case ${ORLAVETA_E2E_ACCESSIBILITY:=on} in
    on | off) ;;
    *) echo "e2e: ORLAVETA_E2E_ACCESSIBILITY is on or off, not $ORLAVETA_E2E_ACCESSIBILITY" >&2
       exit 1 ;;
esac

for tool in Xvfb openbox dbus-run-session dbus-send xdotool xclip xprop xwininfo xrdb import; do
    command -v "$tool" >/dev/null || { echo "e2e: $tool is missing; scripts/deps.sh build test installs it" >&2; exit 1; }
done
[[ -x $program ]] || { echo "e2e: no program at $program" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/orlaveta-e2e.XXXXXX")
mkdir -m 700 "$work/home" "$work/runtime"
pids=()
stop_all() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap stop_all EXIT

# wait_until SECONDS WHAT LOG COMMAND...: runs COMMAND until it succeeds; gives up after SECONDS
# saying how long it waited, what COMMAND printed last and the end of LOG. A new machine's first
# start of a server is much slower than any later one.
wait_until() {
    local seconds=$1 what=$2 log=$3 started=$SECONDS
    shift 3
    until "$@" >"$work/last" 2>&1; do
        if ((SECONDS - started >= seconds)); then
            echo "e2e: gave up after $((SECONDS - started)) s waiting for $what; the last output of $*:" >&2
            sed 's/^/    /' "$work/last" >&2
            echo "e2e: the end of $log:" >&2
            tail -n 30 "$log" | sed 's/^/    /' >&2
            exit 1
        fi
        sleep 0.05
    done
}

# Room for the window at twice its size.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$work/display" >"$output/$module.xvfb.log" 2>&1 &
pids+=($!)
wait_until 60 "Xvfb's display number" "$output/$module.xvfb.log" grep '^[0-9]' "$work/display"
display=:$(head -n 1 "$work/display")

# A clean environment: only what the desktop needs, nothing of the caller's session.
desktop_env=(env -i "PATH=$PATH" "HOME=$work/home" "XDG_RUNTIME_DIR=$work/runtime" "LANG=C.UTF-8"
             "DISPLAY=$display" "ORLAVETA_PROGRAM=$program" "ORLAVETA_E2E_OUTPUT=$output"
             "ORLAVETA_E2E_ACCESSIBILITY=$ORLAVETA_E2E_ACCESSIBILITY"
             "PYTHONDONTWRITEBYTECODE=1" "PYTHONPATH=$python_path"
             # pyatspi still calls the old per-interface getters of Atspi.
             "PYTHONWARNINGS=ignore:Atspi.Accessible.get_:DeprecationWarning")
# A sanitizer build keeps its options, and every program on the desktop the fonts the tests choose
# (the build tree's fontconfig configuration, which ctest sets).
for variable in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS FONTCONFIG_FILE; do
    [[ -z ${!variable:-} ]] || desktop_env+=("$variable=${!variable}")
done

"${desktop_env[@]}" openbox >"$output/$module.openbox.log" 2>&1 &
pids+=($!)
wm_running() {
    local answer
    answer=$("${desktop_env[@]}" xprop -root _NET_SUPPORTING_WM_CHECK 2>&1) || true
    echo "$answer"
    [[ $answer == *"window id"* ]]
}
wait_until 60 "openbox to manage the screen" "$output/$module.openbox.log" wm_running

cd "$here"
status=0
"${desktop_env[@]}" dbus-run-session -- /usr/bin/python3 -m unittest -v "$module" "$@" || status=$?
exit "$status"
