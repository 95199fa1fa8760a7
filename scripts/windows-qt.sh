#!/usr/bin/env bash
# Builds Qt for 64-bit Windows (Core, Gui, Widgets, Test and the Windows platform and style
# plugins) from Debian's own source of the Qt the machine has, with mingw-w64, once: into
# build/windows-qt/<key>, where the key is Qt's version and the configure line. The folder
# build/windows-qt/current points at it; a folder that holds a finished build is used as it is.
# Usage: scripts/windows-qt.sh [JOBS]   (8 by default)
set -euo pipefail
root=$(dirname "$(readlink -f "$0")")/..
root=$(readlink -f "$root")
jobs=${1:-8}
cache=$root/build/windows-qt
mkdir -p "$cache"

# The same source version as the Qt of the build machine, whose tools (moc, rcc, uic) it uses.
version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
toolchain=$root/cmake/mingw-w64.cmake

# Only qtbase, only what the program and its tests use: no Direct2D platform plugin, FreeType
# font engine (Windows' own draws the text), JPEG or GIF images, or graphics view, a fifth of
# the build's steps that the program never loads. Debian's repacked source lacks the wintab
# headers (the tablet support), and qwindows.dll fails to link its DirectWrite 3 font database
# with mingw's headers.
configure=(-release -opensource -confirm-license
    -xplatform win32-g++ -qt-host-path /usr
    -nomake examples -nomake tests -nomake benchmarks -nomake manual-tests -nomake minimal-static-tests
    -no-opengl -no-dbus -no-feature-network -no-feature-sql -no-feature-printsupport
    -no-feature-concurrent -no-feature-xml -no-feature-vulkan
    -no-feature-direct2d -no-freetype -no-libjpeg -no-gif -no-feature-graphicsview
    -no-feature-tabletevent -no-feature-directwrite3
    --
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DCMAKE_TOOLCHAIN_FILE="$toolchain")
key=$( { echo "$version"; printf '%s\n' "${configure[@]}"; cat "$toolchain"; } | sha256sum | cut -c1-16)
prefix=$cache/$key

# Qt's Spanish texts, as an installed Qt has them beside it (the widget tests load them from
# there): the .qm files are the same on every system, so Debian's own serve.
translations() {
    mkdir -p "$prefix/translations"
    cp /usr/share/qt6/translations/qtbase_es.qm "$prefix/translations/"
}

if [[ -f $prefix/.built ]]; then
    translations
    ln -sfn "$key" "$cache/current"
    echo "Qt for Windows $version: $prefix (built before)"
    exit 0
fi

work=$cache/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/sources.list.d"

# A source entry for each of the machine's own Debian binary entries, for apt-get to use with
# lists of its own (the machine's sources and lists stay as they are).
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] || continue
    sed -n "s/^[[:space:]]*deb\([[:space:]].*[[:space:]]$codename[[:space:]].*\)/deb-src\1/p" "$file"
done >"$work/apt/sources.list.d/source.list"
for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] || continue
    # deb822 stanzas, separated by blank lines: those of the machine's Debian release only.
    awk -v codename="$codename" 'BEGIN { RS = ""; ORS = "\n\n" }
        $0 ~ "(^|\n)Types:[^\n]*deb" && $0 ~ "(^|\n)Suites:[^\n]*" codename {
            sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$file"
done >"$work/apt/sources.list.d/source.sources"
apt=(apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/apt/sources.list.d"
    -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache"
    -o Debug::NoLocking=1)
"${apt[@]}" update >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
(cd "$work" && "${apt[@]}" source --download-only "qt6-base=$version" >>apt.log 2>&1) ||
    { cat "$work/apt.log"; exit 1; }
# apt has checked every file of the source against the archive's signed index (the machine's own
# keys, as for its packages); the .dsc's own signature would need Debian's maintainers' keyring.
(cd "$work" && dpkg-source --no-check -x qt6-base_*.dsc src >>apt.log 2>&1) ||
    { cat "$work/apt.log"; exit 1; }

start=$SECONDS
mkdir -p "$work/build"
cd "$work/build"
../src/configure -prefix "$prefix" "${configure[@]}" >"$cache/configure-$key.log" 2>&1 ||
    { tail -50 "$cache/configure-$key.log"; exit 1; }
cmake --build . --parallel "$jobs" >"$cache/build-$key.log" 2>&1 || { tail -50 "$cache/build-$key.log"; exit 1; }
cmake --install . >"$cache/install-$key.log" 2>&1 || { tail -50 "$cache/install-$key.log"; exit 1; }

{
    echo "Qt: qt6-base $version (Debian's source)"
    echo "Configure: configure -prefix $prefix ${configure[*]}"
    echo "Build: $((SECONDS - start)) s with $jobs jobs"
} >"$prefix/orlaveta-qt.txt"
translations
touch "$prefix/.built"
ln -sfn "$key" "$cache/current"
cd "$cache"
rm -rf "$work"
cat "$prefix/orlaveta-qt.txt"
