#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that one of scripts/packages/*.txt lists and the
# machine lacks; does nothing when all are there. Usage: scripts/deps.sh build [test ...]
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
((${#missing[@]})) || exit 0

sudo=()
((EUID == 0)) || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
