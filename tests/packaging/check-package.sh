#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree and checks it as a user's system would
# see it: the control fields, the files it installs, the desktop entry (desktop-file-validate), the
# AppStream metadata (appstreamcli, pedantic, no network) and the whole package (lintian).
# Usage: tests/packaging/check-package.sh BUILD_DIR
set -euo pipefail
build=$(readlink -f "${1:?usage: $0 BUILD_DIR}")
id=io.github.orlaveta.Orlaveta
version=1.0.4.2
released=2026-12-18
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

out="$build/paquete"
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
deb=$(echo "$out"/orlaveta_*.deb)
[[ -f $deb ]] || { echo "FAIL: cpack made no package in $out"; exit 1; }
echo "package: ${deb#"$build"/}"

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == orlaveta ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Recommends) == qt6-wayland ]] || fail "Recommends: $(field Recommends)"
# What shlibdeps finds, by the packages that hold the libraries here (Debian 13 renamed some in its
# 64-bit time transition: libqt6core6 is libqt6core6t64 there), and what the program loads at run
# time that it cannot see.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
holder() {
    dpkg-query -S "*/$multiarch/$1" | awk 'NR == 1 { sub(/:.*/, ""); print }'
}
libraries=()
for library in libQt6Widgets.so.6 libQt6Gui.so.6 libQt6Core.so.6 libxcb.so.1 libxcb-util.so.1 libX11.so.6 libc.so.6; do
    package=$(holder "$library" 2>/dev/null)
    [[ -n $package ]] || fail "no package holds $library here"
    libraries+=("$package")
done
for dependency in "${libraries[@]}" qt6-translations-l10n fonts-dejavu-core fonts-urw-base35; do
    field Depends | tr ',' '\n' | grep -qE "^ *$dependency( |$)" || fail "Depends lacks $dependency"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb --extract "$deb" "$root"
for path in usr/bin/orlaveta usr/libexec/orlaveta/guardian \
    "usr/share/applications/$id.desktop" \
    "usr/share/metainfo/$id.metainfo.xml" \
    usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/$id.png \
    "usr/share/icons/hicolor/scalable/apps/$id.svg" \
    usr/share/man/man1/orlaveta.1.gz usr/share/man/es/man1/orlaveta.1.gz \
    usr/share/doc/orlaveta/copyright usr/share/doc/orlaveta/changelog.gz; do
    [[ -f $root/$path ]] || fail "the package lacks /$path"
done
for program in usr/bin/orlaveta usr/libexec/orlaveta/guardian; do
    [[ -x $root/$program ]] || fail "/$program is not executable"
    # Stripped, the compilers' notes (.comment) with the symbols.
    sections=$(readelf --section-headers --wide "$root/$program")
    grep -qE '[[:space:]]\.symtab[[:space:]]' <<<"$sections" && fail "/$program keeps its symbols"
    grep -qE '[[:space:]]\.comment[[:space:]]' <<<"$sections" && fail "/$program keeps a .comment section"
done

# The files the build writes from templates, each with the version or the id filled in.
desktop=$root/usr/share/applications/$id.desktop
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
pages=("$root/usr/share/man/man1/orlaveta.1.gz" "$root/usr/share/man/es/man1/orlaveta.1.gz")
changelog=$root/usr/share/doc/orlaveta/changelog.gz
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's icon is not $id"
grep -qF "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -qF "<release version=\"$version\" date=\"$released\"" "$metainfo" \
    || fail "the metainfo's release is not $version of $released: $(grep -m1 '<release ' "$metainfo")"
for page in "${pages[@]}"; do
    zgrep -qF ".TH ORLAVETA 1 \"$released\" \"Orlaveta $version\"" "$page" || fail "${page#"$root"}: $(zgrep -m1 '^\.TH' "$page")"
done
first=$(zcat "$changelog" | head -1) || true
[[ $first == "orlaveta ($version) "* ]] || fail "the changelog's last entry: $first"
trailer=$(zcat "$changelog" | grep -m1 '^ -- ') || true
[[ $trailer == *"  $(LC_ALL=C date -d "$released" '+%a, %d %b %Y') "* ]] \
    || fail "the changelog's last entry is not dated $released: $trailer"

echo "desktop-file-validate:"
report=$(desktop-file-validate "$root/usr/share/applications/$id.desktop" 2>&1) || fail "desktop-file-validate"
[[ -z $report ]] || { echo "$report"; grep -qiE 'error|warning' <<<"$report" && fail "desktop-file-validate"; }

# Pedantic notes and infos are shown but pass; a warning or an error fails.
appstream() {
    local report status=0
    report=$(appstreamcli "$@" 2>&1) || status=$?
    echo "$report"
    ((status == 0)) && ! grep -qE '^ *[EW]: ' <<<"$report"
}
echo "appstreamcli validate:"
appstream validate --no-net --pedantic "$root/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
echo "appstreamcli validate-tree:"
appstream validate-tree --no-net --pedantic "$root" || fail "appstreamcli validate-tree"

echo "lintian:"
lintian --fail-on error,warning "$deb" || fail "lintian"

if ((failures)); then
    echo "package checks: $failures failed"
    exit 1
fi
echo "package checks: all passed"
