#!/usr/bin/python3
"""Reads the resources of orlaveta.exe as users get it (from the portable zip) with pefile: the
version record (fixed part, the Spanish string table, the translation 0x0C0A / 1252), the manifest
(name, version, common controls 6.0.0.0) and MAINICON's three 16 x 16 images, all in Spanish
(0x0C0A). The checks are those of tests/packaging/check_windows_resources.py, which reads the same
resources compiled on their own.

Usage: check_exe_resources.py orlaveta-VERSION-win64.zip
"""

import os
import sys
import zipfile

import pefile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging"))
import check_windows_resources as recursos  # noqa: E402


def resources_of(pe):
    """{(type, name): (language, bytes)}, names as numbers or strings, as in a .res file."""
    found = {}
    directory = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    recursos.check(directory is not None, "no resources at all")
    for rtype in directory.entries if directory else []:
        for name in rtype.directory.entries:
            key_name = str(name.name) if name.name is not None else name.id
            for language in name.directory.entries:
                entry = language.data.struct
                body = pe.get_data(entry.OffsetToData, entry.Size)
                recursos.check((rtype.id, key_name) not in found, f"resource {rtype.id}/{key_name} twice")
                found[(rtype.id, key_name)] = (language.id, body)
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with zipfile.ZipFile(sys.argv[1]) as archive:
        exes = [n for n in archive.namelist() if n.endswith("/orlaveta.exe")]
        if len(exes) != 1:
            print(f"FAIL: {len(exes)} orlaveta.exe in {sys.argv[1]}")
            return 1
        pe = pefile.PE(data=archive.read(exes[0]))
    resources = resources_of(pe)

    spanish = 0x0C0A
    for (rtype, name), (language, _) in resources.items():
        recursos.check(language == spanish, f"resource {rtype}/{name} in language {language:#06x}")
    version = resources.get((recursos.RT_VERSION, 1))
    recursos.check(version is not None, "no version record")
    if version:
        recursos.check_version(version[1])
    manifest = resources.get((recursos.RT_MANIFEST, 1))
    recursos.check(manifest is not None, "no manifest with id 1")
    if manifest:
        recursos.check_manifest(manifest[1])
    recursos.check_icon(resources)
    # A GUI program: no console window opens with it.
    recursos.check(pe.OPTIONAL_HEADER.Subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"],
                   f"subsystem {pe.OPTIONAL_HEADER.Subsystem}, not the Windows GUI")

    for failure in recursos.failures:
        print("FAIL:", failure)
    print("orlaveta.exe's resources:", "wrong" if recursos.failures else "as described")
    return 1 if recursos.failures else 0


if __name__ == "__main__":
    sys.exit(main())
