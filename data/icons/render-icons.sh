#!/usr/bin/env bash
# Renders the icon's PNGs and the Windows icon from orlaveta.svg. Their results are kept in the
# repository, so that neither the build nor the Windows build needs the renderer; run this again
# after changing the drawing (it needs librsvg2-bin).
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"
for size in 16 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" orlaveta.svg --output "orlaveta-$size.png"
done
/usr/bin/python3 make-ico.py orlaveta-16.png ../../windows/orlaveta.ico
