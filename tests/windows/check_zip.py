#!/usr/bin/python3
"""Checks that the portable zip holds the program and exactly what it loads: one top folder
orlaveta-VERSION-win64 with orlaveta.exe, qt.conf, the Windows platform and style plugins, Qt's
Spanish translation, and the DLLs that the program and the plugins import, read with pefile,
recursively; every import is either in the zip or one of Windows' own DLLs (those that wine
provides), and no DLL is there that nothing imports.

Usage: check_zip.py orlaveta-VERSION-win64.zip VERSION WINE_DLL_FOLDER
"""

import os
import sys
import zipfile

import pefile

PLUGINS = ["platforms/qwindows.dll", "styles/qwindowsvistastyle.dll"]
OTHERS = ["orlaveta.exe", "qt.conf", "translations/qtbase_es.qm"]


def imports(data):
    pe = pefile.PE(data=data, fast_load=True)
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"]])
    return [entry.dll.decode("ascii") for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])]


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    path, version, wine_dlls = sys.argv[1:]
    failures = []
    top = f"orlaveta-{version}-win64/"
    with zipfile.ZipFile(path) as archive:
        names = [n for n in archive.namelist() if not n.endswith("/")]
        outside = [n for n in names if not n.startswith(top)]
        if outside:
            failures.append(f"outside {top}: {outside}")
        files = {n[len(top):]: n for n in names if n.startswith(top)}
        for wanted in OTHERS + PLUGINS:
            if wanted not in files:
                failures.append(f"no {wanted}")
        # The DLLs beside the program, by lowercase name, as Windows finds them.
        beside = {n.lower(): n for n in files if "/" not in n and n.lower().endswith(".dll")}
        system = {n.lower() for n in os.listdir(wine_dlls)}

        reached, pending = set(), [n for n in ["orlaveta.exe"] + PLUGINS if n in files]
        seen = set()
        while pending:
            name = pending.pop()
            for dll in imports(archive.read(files[name])):
                key = dll.lower()
                if key in seen:
                    continue
                seen.add(key)
                if key in beside:
                    reached.add(beside[key])
                    pending.append(beside[key])
                elif key not in system and not key.startswith(("api-ms-", "ext-ms-")):
                    failures.append(f"{name} imports {dll}, which is neither in the zip nor Windows' own")
        for dll in sorted(set(beside.values()) - reached):
            failures.append(f"{dll} is in the zip, but nothing imports it")
        extra = sorted(set(files) - set(OTHERS) - set(PLUGINS) - set(beside.values()))
        if extra:
            failures.append(f"files that are not loaded: {extra}")
        for name in ["Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll"]:
            if name not in reached:
                failures.append(f"{name} not among the DLLs loaded")

    for failure in failures:
        print("FAIL:", failure)
    print(f"{os.path.basename(path)}: {len(files)} files;", "wrong" if failures else "exactly what the program loads")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
