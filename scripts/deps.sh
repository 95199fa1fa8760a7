#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that one of scripts/packages/*.txt lists and the
# machine lacks, and brings fontconfig's system cache up to date; does nothing when all are there.
# Usage: scripts/deps.sh build [test ...]
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")

wanted=()
for list in "$@"; do
    while read -r package _; do
        [[ -z $package || $package == \#* ]] || wanted+=("$package")
    done <"$here/packages/$list.txt"
done

missing=()
for package in "${wanted[@]}"; do
    dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qx installed || missing+=("$package")
done

sudo=()
((EUID == 0)) || sudo=(sudo)
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
fi

# A font folder that fontconfig's system cache lacks (apt's trigger can leave some out) is scanned
# again by every program that starts, until someone who may write the cache does: on a new machine
# that made each first start of the program take more than ten seconds. fc-cache rescans only the
# folders whose cache is missing or out of date, so asking it is the check; as root it also writes
# them, otherwise it is run again through sudo.
command -v fc-cache >/dev/null || exit 0
stale=$(fc-cache --system-only --verbose 2>&1 | grep ': caching' || true)
[[ -n $stale ]] || exit 0
((EUID == 0)) || sudo fc-cache --system-only
echo "Updated fontconfig's cache of: $(cut -d: -f1 <<<"$stale" | tr '\n' ' ')"
