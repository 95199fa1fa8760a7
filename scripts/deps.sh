#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that one of scripts/packages/*.txt lists and the
# machine lacks, and brings fontconfig's system cache up to date; does nothing when all are there.
# A package followed on its line by "lean" comes without the packages it only recommends.
# Usage: scripts/deps.sh build [test ...]
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")

missing=()
lean=()
for list in "$@"; do
    while read -r package option _; do
        [[ -z $package || $package == \#* ]] && continue
        dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qx installed && continue
        if [[ $option == lean ]]; then lean+=("$package"); else missing+=("$package"); fi
    done <"$here/packages/$list.txt"
done

sudo=()
((EUID == 0)) || sudo=(sudo)
if ((${#missing[@]} + ${#lean[@]})); then
    echo "Installing: ${missing[*]} ${lean[*]}"
    "${sudo[@]}" apt-get update -q
    ((${#missing[@]} == 0)) || DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
    ((${#lean[@]} == 0)) ||
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${lean[@]}"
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
((EUID == 0)) || sudo fc-cache --system-only
echo "Updated fontconfig's system cache of: $(tr '\n' ' ' <<<"$stale")"
