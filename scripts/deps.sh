#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that one of scripts/packages/*.txt lists and the
# machine lacks, and brings fontconfig's system cache up to date; does nothing when all are there.
# While another program holds the package manager (an apt-get, a desktop's update service on a
# first boot) it says once who and waits. Where it cannot install (not root and no sudo, no
# archive in reach) it says so in one line and fails. A package followed on its line by "lean"
# comes without the packages it only recommends.
# Usage: scripts/deps.sh build [test ...]
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")

# What is missing: all of it (for the messages), split into what comes with its recommends and
# what comes lean.
missing=() plain=() lean=()
for list in "$@"; do
    while read -r package option _; do
        [[ -z $package || $package == \#* ]] && continue
        dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qx installed && continue
        missing+=("$package")
        if [[ $option == lean ]]; then lean+=("$package"); else plain+=("$package"); fi
    done <"$here/packages/$list.txt"
done

sudo=()
if (($(id -u) != 0)); then
    if ! command -v sudo >/dev/null; then
        if ((${#missing[@]})); then
            echo "deps.sh: ${missing[*]} missing, and installing needs root: this machine has no sudo; as root run: $0 $*" >&2
            exit 1
        fi
    fi
    sudo=(sudo)
fi

# The locks apt and dpkg take, and who holds one of them (from /proc/locks, which every Linux has:
# a fresh Debian has no fuser), as "NAME (process PID) holds FILE".
locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)
holder() {
    local file device inode id pid
    for file in "${locks[@]}"; do
        read -r device inode < <(stat -c '%d %i' "$file" 2>/dev/null) || continue
        # As /proc/locks writes it: major:minor in hex, then the inode. (A line with "->" is a
        # process waiting for the lock, not holding it.)
        id=$(printf '%02x:%02x:%s' $(((device >> 8) & 0xfff)) $(((device & 0xff) | ((device >> 12) & 0xfff00))) "$inode")
        pid=$(awk -v id="$id" '$2 != "->" && $6 == id { print $5; exit }' /proc/locks)
        [[ -n $pid && $pid != "$$" ]] || continue
        echo "$(cat "/proc/$pid/comm" 2>/dev/null || echo "a process") (process $pid) holds $file"
        return 0
    done
    return 1
}
# apt waits for dpkg's lock by itself (DPkg::Lock::Timeout), but not for the lists of apt-get update
# and says nothing useful while it waits: so wait here first, saying it once.
timeout=1800
said=
wait_for_package_manager() {
    local who started=$SECONDS
    while who=$(holder); do
        [[ -n $said ]] || echo "deps.sh: waiting for the package manager: $who"
        said=1
        ((SECONDS - started < timeout)) || break
        sleep 1
    done
}

apt_get() {
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -q -o DPkg::Lock::Timeout=$timeout "$@"
}

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    # apt's output is kept, and printed when all went well; when not, one line says why: the
    # archive out of reach, or apt's first error.
    updates=$(mktemp) installs=$(mktemp)
    trap 'rm -f "$updates" "$installs"' EXIT
    status=0
    wait_for_package_manager
    apt_get update >"$updates" 2>&1 || status=$?
    ((status)) || wait_for_package_manager
    ((status)) || ((${#plain[@]} == 0)) || apt_get install -y "${plain[@]}" >"$installs" 2>&1 || status=$?
    ((status)) || ((${#lean[@]} == 0)) || apt_get install -y --no-install-recommends "${lean[@]}" >>"$installs" 2>&1 ||
        status=$?
    if ((status)); then
        unreachable=$(grep -h -m 1 -E '^[WE]: .*(Failed to fetch|Temporary failure resolving|Could not (resolve|connect))' \
                          "$updates" "$installs" | head -n 1 || true)
        error=$(grep -h -m 1 '^E: ' "$updates" "$installs" | head -n 1 || true)
        if [[ -n $unreachable ]]; then
            echo "deps.sh: cannot install ${missing[*]}: the Debian archive is out of reach (${unreachable#?: })" >&2
        else
            echo "deps.sh: cannot install ${missing[*]}: apt-get failed${error:+ (${error#E: })}" >&2
        fi
        exit 1
    fi
    cat "$installs"
fi

# A font folder that fontconfig's system cache lacks or holds out of date is scanned again by every
# program that starts, until someone who may write the cache does it: on a new machine, with the
# suite starting programs side by side, each first start took more than ten seconds. Any
# fontconfig client run as root writes the missing caches as it loads, which FC_DEBUG's cache
# messages show; anyone else is told the cache failed to write, and then fc-cache runs through sudo.
command -v fc-cache >/dev/null || exit 0
# (fc-cache fails when it may not write.)
stale=$({ FC_DEBUG=16 fc-cache --system-only 2>&1 || true; } |
            sed -n -e 's/^FcDirCacheWriteDir dir "\(.*\)" file.*/\1/p' -e 's/: failed to write cache$//p' | sort -u)
[[ -n $stale ]] || exit 0
if ((${#sudo[@]})); then
    if ! command -v sudo >/dev/null; then
        echo "deps.sh: fontconfig's system cache is out of date, and this machine has no sudo; as root run: fc-cache --system-only" >&2
        exit 0
    fi
    sudo fc-cache --system-only
fi
echo "Updated fontconfig's system cache of: $(tr '\n' ' ' <<<"$stale")"
