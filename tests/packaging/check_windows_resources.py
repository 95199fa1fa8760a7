#!/usr/bin/python3
"""Compiles the Windows resource script with mingw's windres and reads the compiled resources back:
the version record (fixed part, the one Spanish string table with its fields in order, the
translation), the manifest, and the icon MAINICON with its three 16 x 16 images.

Usage: check_windows_resources.py WINDRES PREPROCESSOR BUILD_DIR/windows/orlaveta.rc
Exits with 77 (a skipped test) when WINDRES cannot be run.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24

# The version the design gives the program, as the Windows resources write it.
VERSION = "1.0.4.2"

STRINGS_EXPECTED = [
    ("CompanyName", "by Tolvaque"),
    ("FileDescription", "Orlaveta"),
    ("FileVersion", VERSION),
    ("InternalName", ""),
    ("LegalCopyright", ""),
    ("LegalTrademarks", ""),
    ("OriginalFilename", ""),
    ("ProductName", "Orlaveta"),
    ("ProductVersion", VERSION),
    ("Comments", "by Tolvaque"),
]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def name_or_id(data, pos):
    """A resource type or name in a .res header: 0xFFFF then a number, or a NUL-ended UTF-16 string."""
    (first,) = struct.unpack_from("<H", data, pos)
    if first == 0xFFFF:
        return struct.unpack_from("<H", data, pos + 2)[0], pos + 4
    end = pos
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[pos:end].decode("utf-16-le"), end + 2


def read_res(data):
    """{(type, name): (language, bytes)} of a .res file."""
    resources, pos = {}, 0
    while pos + 8 <= len(data):
        data_size, header_size = struct.unpack_from("<II", data, pos)
        rtype, after = name_or_id(data, pos + 8)
        name, after = name_or_id(data, after)
        after = (after + 3) & ~3
        _, _, language, _, _ = struct.unpack_from("<IHHII", data, after)
        body = data[pos + header_size:pos + header_size + data_size]
        if data_size:  # the empty entry that opens every .res file
            resources[(rtype, name)] = (language, body)
        pos = (pos + header_size + data_size + 3) & ~3
    return resources


def version_node(data, pos):
    """One node of a VS_VERSIONINFO tree: (key, is_text, value bytes, children)."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, pos)
    end = pos + length
    key_end = pos + 6
    while struct.unpack_from("<H", data, key_end)[0] != 0:
        key_end += 2
    key = data[pos + 6:key_end].decode("utf-16-le")
    value_start = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if value_type == 1 else value_length
    value = data[value_start:min(value_start + value_size, end)]
    children, child = [], (value_start + value_size + 3) & ~3
    while child < end:
        node = version_node(data, child)
        children.append(node)
        child = (child + struct.unpack_from("<H", data, child)[0] + 3) & ~3
    return key, value_type == 1, value, children


def text(value):
    return value.decode("utf-16-le").rstrip("\0")


def check_version(body):
    key, _, fixed, blocks = version_node(body, 0)
    check(key == "VS_VERSION_INFO", f"version record key {key!r}")
    (signature, _, file_ms, file_ls, product_ms, product_ls, _, flags, os_, type_, subtype, _, _) = struct.unpack(
        "<13I", fixed)
    check(signature == 0xFEEF04BD, "VS_FIXEDFILEINFO signature")
    version = (1 << 16 | 0, 4 << 16 | 2)
    check((file_ms, file_ls) == version, f"file version {file_ms:#x} {file_ls:#x}")
    check((product_ms, product_ls) == version, f"product version {product_ms:#x} {product_ls:#x}")
    check(flags == 0, f"file flags {flags:#x}")
    check(os_ == 0x4, f"file OS {os_:#x}, not VOS__WINDOWS32")
    check(type_ == 0x1, f"file type {type_:#x}, not VFT_APP")
    check(subtype == 0, f"file subtype {subtype:#x}")

    by_key = {block[0]: block for block in blocks}
    check(sorted(by_key) == ["StringFileInfo", "VarFileInfo"], f"blocks {sorted(by_key)}")
    tables = by_key.get("StringFileInfo", ("", False, b"", []))[3]
    check([table[0] for table in tables] == ["0C0A04E4"], f"string tables {[t[0] for t in tables]}")
    if tables:
        strings = [(name, text(value)) for name, _, value, _ in tables[0][3]]
        check(strings == STRINGS_EXPECTED, f"strings {strings}")
    translations = by_key.get("VarFileInfo", ("", False, b"", []))[3]
    values = [(name, struct.unpack(f"<{len(value) // 2}H", value)) for name, _, value, _ in translations]
    check(values == [("Translation", (0x0C0A, 1252))], f"translation {values}")


def check_manifest(body):
    ns = {"asm": "urn:schemas-microsoft-com:asm.v1"}
    root = ET.fromstring(body)
    identity = root.find("asm:assemblyIdentity", ns)
    check(identity is not None and identity.attrib == {
        "type": "win32", "name": "Orlaveta", "version": VERSION, "processorArchitecture": "*"},
        f"manifest identity {identity.attrib if identity is not None else None}")
    dependencies = root.findall("asm:dependency/asm:dependentAssembly/asm:assemblyIdentity", ns)
    check(len(dependencies) == 1, f"{len(dependencies)} dependencies")
    if dependencies:
        dependency = dependencies[0].attrib
        check({k: dependency.get(k) for k in ("type", "name", "version", "processorArchitecture", "language")} == {
            "type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
            "processorArchitecture": "*", "language": "*"}, f"dependency {dependency}")


def check_icon(resources):
    group = resources.get((RT_GROUP_ICON, "MAINICON"))
    check(group is not None, "no icon group MAINICON")
    if group is None:
        return
    body = group[1]
    _, kind, count = struct.unpack_from("<HHH", body, 0)
    check(kind == 1, "MAINICON is not an icon")
    images = []
    for i in range(count):
        width, height, colours, _, _, bits, _, icon_id = struct.unpack_from("<BBBBHHIH", body, 6 + 14 * i)
        image = resources.get((RT_ICON, icon_id), (0, b""))[1]
        header = struct.unpack_from("<IiiHH", image, 0) if len(image) >= 16 else (0, 0, 0, 0, 0)
        check(header[0] == 40 and header[1] == width and header[2] == 2 * height and header[4] == bits,
              f"icon image {icon_id}: header {header} against its entry ({width} x {height}, {bits} bits)")
        images.append((width, height, colours, bits))
    check(sorted(images) == [(16, 16, 0, 8), (16, 16, 0, 32), (16, 16, 16, 4)], f"MAINICON images {images}")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    windres, preprocessor, script = sys.argv[1:]
    if not shutil.which(windres) or not shutil.which(preprocessor):
        print(f"{windres} or {preprocessor} not found: skipped")
        return 77
    with tempfile.TemporaryDirectory() as folder:
        compiled = os.path.join(folder, "orlaveta.res")
        subprocess.run([windres, f"--preprocessor={preprocessor}", "-O", "res", "-i", script, "-o", compiled],
                       check=True)
        with open(compiled, "rb") as res:
            resources = read_res(res.read())

    spanish = 0x0C0A
    for (rtype, name), (language, _) in resources.items():
        check(language == spanish, f"resource {rtype}/{name} in language {language:#06x}")
    check((RT_VERSION, 1) in resources, "no version record")
    if (RT_VERSION, 1) in resources:
        check_version(resources[(RT_VERSION, 1)][1])
    check((RT_MANIFEST, 1) in resources, "no manifest with id 1")
    if (RT_MANIFEST, 1) in resources:
        check_manifest(resources[(RT_MANIFEST, 1)][1])
    check_icon(resources)

    for failure in failures:
        print("FAIL:", failure)
    print("Windows resources:", "wrong" if failures else "as described")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
