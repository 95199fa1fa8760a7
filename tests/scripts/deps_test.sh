#!/usr/bin/env bash
# scripts/deps.sh where it cannot install: not root and no sudo, no archive in reach, apt failing
# otherwise. It runs against stand-ins for id, dpkg-query, apt-get and sudo on a PATH of its own
# (so it neither installs nor waits for this machine's package manager), and must end with status 1
# and say why in one line on stderr, nothing of apt's output among it.
#
# Usage: deps_test.sh SCRIPTS_DIR
set -euo pipefail
scripts=$(readlink -f "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/orlaveta-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The script with a package list of its own: one package, which the stand-in dpkg-query never knows.
mkdir -p "$work/scripts/packages"
cp "$scripts/deps.sh" "$work/scripts/"
echo "orlaveta-probe" >"$work/scripts/packages/probe.txt"

# The tools the script uses, and nothing else; stat fails, so that no lock of this machine's is seen
# as held.
mkdir "$work/bin"
for tool in bash env dirname readlink grep sed sort tr cat mktemp rm awk sleep head; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
stub() {
    printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$work/bin/$1"
    chmod +x "$work/bin/$1"
}
stub stat 'exit 1'
stub id 'echo 1000'
stub dpkg-query 'exit 1'

failures=0
# check CASE PATTERN: runs the script, which must fail with one line on stderr matching PATTERN.
check() {
    local case=$1 pattern=$2 status=0
    env -i PATH="$work/bin" HOME="$work" "$work/bin/bash" "$work/scripts/deps.sh" probe \
        >"$work/out" 2>"$work/err" || status=$?
    if ((status != 1)) || [[ $(wc -l <"$work/err") != 1 ]] || ! grep -qE "$pattern" "$work/err"; then
        echo "FAIL: $case: status $status, expected 1 and one line on stderr matching: $pattern" >&2
        echo "  stdout:" >&2; sed 's/^/    /' "$work/out" >&2
        echo "  stderr:" >&2; sed 's/^/    /' "$work/err" >&2
        failures=$((failures + 1))
    else
        echo "ok: $case: $(cat "$work/err")"
    fi
}

# No sudo, not root.
rm -f "$work/bin/sudo" "$work/bin/apt-get"
stub apt-get 'echo "E: apt-get must not run here" >&2; exit 100'
check "no sudo" '^deps\.sh: orlaveta-probe missing, and installing needs root: this machine has no sudo; as root run: .*deps\.sh probe$'

# sudo, and no archive: apt-get update only warns, the install finds nothing.
stub sudo 'exec "$@"'
stub apt-get '
case " $* " in
*" update "*)
    echo "Ign:1 http://deb.debian.org/debian bookworm InRelease"
    echo "Err:1 http://deb.debian.org/debian bookworm InRelease"
    echo "  Temporary failure resolving '"'"'deb.debian.org'"'"'"
    echo "W: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease  Temporary failure resolving '"'"'deb.debian.org'"'"'" >&2
    echo "W: Some index files failed to download. They have been ignored, or old ones used instead." >&2
    exit 0 ;;
*) echo "E: Unable to locate package orlaveta-probe" >&2; exit 100 ;;
esac'
check "no archive" '^deps\.sh: cannot install orlaveta-probe: the Debian archive is out of reach \(Failed to fetch http://deb\.debian\.org/.*Temporary failure resolving'

# The archive in reach, and apt-get failing all the same.
stub apt-get '
case " $* " in
*" update "*) echo "Hit:1 http://deb.debian.org/debian bookworm InRelease"; exit 0 ;;
*) echo "Reading package lists..."; echo "E: Unable to locate package orlaveta-probe" >&2; exit 100 ;;
esac'
check "apt-get fails" '^deps\.sh: cannot install orlaveta-probe: apt-get failed \(Unable to locate package orlaveta-probe\)$'

((failures == 0))
