#!/usr/bin/env bash
# Runs the test command the way CI does on a machine that has never seen the project: a brand-new
# Debian root (debootstrap, variant minbase) of the machine's own suite or another, a clean clone
# of the current commit in it with ../shared beside it, entered with chroot as root with CI=true,
# no display and no stdin. Prints
# where its log goes (every test's output is kept beside it), and ends with one line: green, or
# which tests failed. Everything it mounts and makes it removes again, also when it fails or is
# stopped.
#
# Usage: sudo scripts/fresh-check.sh
#   ORLAVETA_FRESH_SUITE=trixie  the Debian suite of the new root (bookworm, trixie); by default the
#                            machine's own
#   ORLAVETA_APT_CACHE=DIR   keep the downloaded packages in DIR and take them from there next time
#                            (the root itself is new every time)
#   ORLAVETA_FRESH_CPUS=0,1  run the test command on these CPUs only (taskset)
#   ORLAVETA_FRESH_EXTRA="fonts-noto-core fonts-cantarell"
#                            install these packages into the new root before the test command (a
#                            desktop's fonts, for instance)
set -euo pipefail
# Read whole before it runs: a checkout while it runs cannot change what it does.
{
project=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
shared=$(readlink -f "$project/../shared")
((EUID == 0)) || { echo "fresh-check: needs root (debootstrap, mount, chroot)" >&2; exit 2; }
[[ -d $shared ]] || { echo "fresh-check: no $shared beside the project" >&2; exit 2; }
suite=${ORLAVETA_FRESH_SUITE:-$(. /etc/os-release && echo "$VERSION_CODENAME")}
[[ -f /usr/share/debootstrap/scripts/$suite ]] || { echo "fresh-check: debootstrap knows no suite \"$suite\"" >&2; exit 2; }
commit=$(git -C "$project" rev-parse HEAD)
git -C "$project" diff --quiet HEAD || echo "fresh-check: uncommitted changes are left out; testing $commit" >&2

mkdir -p "$project/build"
# (Two runs side by side started in the same second: the process id keeps their logs apart.)
log="$project/build/fresh-check-$suite-$(date -u +%Y%m%dT%H%M%SZ)-$$.log"
echo "fresh-check: log in $log"
exec 3>&1 >"$log" 2>&1

"$project/scripts/deps.sh" fresh

# The mirrors the host's own sources name.
uris=$(grep -hoE '^(deb|URIs:) +(\[[^]]*\] +)?https?://[^ ]+' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
           2>/dev/null | grep -oE 'https?://[^ ]+' || true)
mirror=$(grep -v security <<<"$uris" | head -n 1 || true)
mirror=${mirror:-http://deb.debian.org/debian}
security=$(grep security <<<"$uris" | head -n 1 || true)
security=${security:-http://deb.debian.org/debian-security}

work=$(mktemp -d "${TMPDIR:-/var/tmp}/orlaveta-fresh.XXXXXX")
root=$work/root
mounts=()
child=
verdict=
started=$SECONDS

# shellcheck disable=SC2317 # called by clean_up
under_root() {
    # Every mount point at or below the root, deepest first.
    findmnt -rn -o TARGET | awk -v r="$root" '$0 == r || index($0, r "/") == 1' | sort -r
}

# shellcheck disable=SC2317 # called by the trap
clean_up() {
    local status=$? dir i
    trap - EXIT INT TERM
    # A step cut short: its whole process group.
    [[ -z $child ]] || kill -TERM -- "-$child" 2>/dev/null || true
    # What the test command left running inside the root (daemons, display servers), by id.
    for dir in /proc/[0-9]*; do
        if [[ $(readlink "$dir/root" 2>/dev/null) == "$root" ]]; then
            kill -KILL "${dir#/proc/}" 2>/dev/null || true
        fi
    done
    sleep 0.5
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount "${mounts[i]}" 2>/dev/null || umount --lazy "${mounts[i]}" || true
    done
    # Anything mounted below the root by what ran inside it.
    for target in $(under_root); do
        umount "$target" 2>/dev/null || umount --lazy "$target" || true
    done
    if [[ -n $(under_root) ]]; then
        { echo "fresh-check: still mounted below $root, so left in place:"; under_root; } | tee /dev/fd/3 >&2
    else
        rm -rf --one-file-system "$work"
    fi
    # The one last line, once everything is gone.
    [[ -n $verdict ]] ||
        verdict="fresh-check: stopped (status $status) after $((SECONDS - started)) s, before the tests finished; see $log"
    echo "$verdict"
    echo "$verdict" >&3
    exit "$status"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

step() { echo "== $(date -u +%T) +$((SECONDS - started)) s: $*"; }

# A long step runs in a process group of its own and is waited for, so that a signal stops the
# script at once (bash holds a trap back until the foreground command has ended) and takes the
# step down with it.
long() {
    setsid "$@" </dev/null &
    child=$!
    local status=0
    wait "$child" || status=$?
    child=
    return "$status"
}

cache=()
if [[ -n ${ORLAVETA_APT_CACHE:-} ]]; then
    mkdir -p "$ORLAVETA_APT_CACHE/partial"
    cache=(--cache-dir="$(readlink -f "$ORLAVETA_APT_CACHE")")
fi

step "debootstrap --variant=minbase $suite from $mirror"
long debootstrap --variant=minbase "${cache[@]}" "$suite" "$root" "$mirror"

step "sources, name resolution, mounts"
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security $suite-security main
EOF
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

mount_in() {
    # mount_in TARGET MOUNT-ARGUMENTS...
    local target=$root$1
    shift
    mkdir -p "$target"
    mount "$@" "$target"
    mounts+=("$target")
}
mount_in /proc -t proc proc
mount_in /sys -t sysfs sysfs
mount_in /dev --bind /dev
mount_in /dev/pts --bind /dev/pts
mount_in /dev/shm -t tmpfs tmpfs -o mode=1777
if [[ -n ${ORLAVETA_APT_CACHE:-} ]]; then
    mount_in /var/cache/apt/archives --bind "$(readlink -f "$ORLAVETA_APT_CACHE")"
fi

step "clone of $commit, and ../shared"
mkdir -p "$root/work"
git clone --quiet --no-hardlinks --no-checkout "$project" "$root/work/main"
git -C "$root/work/main" checkout --quiet --detach "$commit"
cp -a "$shared" "$root/work/shared"

# A command inside the new root, as root, with a clean environment.
inside=(chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root)
if [[ -n ${ORLAVETA_FRESH_EXTRA:-} ]]; then
    step "the extra packages: $ORLAVETA_FRESH_EXTRA"
    read -ra extra <<<"$ORLAVETA_FRESH_EXTRA"
    long "${inside[@]}" apt-get update -q
    long "${inside[@]}" DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${extra[@]}"
fi

step "the test command (.ci/run) in the new root${ORLAVETA_FRESH_CPUS:+, on CPUs $ORLAVETA_FRESH_CPUS}"
pin=()
[[ -z ${ORLAVETA_FRESH_CPUS:-} ]] || pin=(taskset -c "$ORLAVETA_FRESH_CPUS")
status=0
long "${pin[@]}" "${inside[@]}" CI=true TERM=dumb /bin/bash -c 'cd /work/main && exec bash .ci/run' || status=$?
elapsed=$((SECONDS - started))
step "the test command ended with status $status"

# Every test's whole output, kept beside the log, and the slowest start of the program in the
# desktop tests of each build (what their waits' limits are measured against).
for kept in "$root"/work/main/build/*/Testing/Temporary/LastTest.log; do
    [[ -f $kept ]] || continue
    build=$(basename "$(dirname "$(dirname "$(dirname "$kept")")")")
    cp "$kept" "${log%.log}.$build.LastTest.log"
    awk -v build="$build" '/ started: / { n = split($0, w, " "); t = w[n - 1] + 0; if (t > max) { max = t; line = $0 } }
        END { if (line) print "slowest start in " build ": " line }' "$kept"
done

# ctest's own summary: the build it ran in, and the tests it lists as failed.
failed=$(awk '
    /^Test project / { n = split($3, p, "/"); build = p[n] }
    /^The following tests FAILED:/ { listing = 1; next }
    listing && /^[[:space:]]+[0-9]+ - / { sub(/^[[:space:]]+[0-9]+ - /, ""); out = out (out ? ", " : "") build ": " $0; next }
    { listing = 0 }
    END { print out }' "$log")
if ((status == 0)); then
    verdict="fresh-check: green, from a new $suite root in ${elapsed} s"
elif [[ -n $failed ]]; then
    verdict="fresh-check: failed in a new $suite root after ${elapsed} s: $failed"
else
    verdict="fresh-check: failed in a new $suite root after ${elapsed} s, outside ctest (status $status); see $log"
fi
exit "$status"
}
