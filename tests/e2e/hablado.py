"""What a screen reader gets for a palette entry, worked out from outside the program: the
palettes from their Windows-1252 codes (core/Paletas.cpp), the characters' Spanish names from
CLDR's annotations read with an XML parser, and the project's own names for the few CLDR leaves
out (ui/NombresPropios.tsv)."""

import functools
import os
import re
import xml.etree.ElementTree as ET

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CLDR = "/usr/share/unicode/cldr/common"
LISTS = {"Letras": "Letras1252", "Símbolos": "Simbolos1252", "Emoticonos": "Emoticonos1252",
         "Adornos": "Adornos1252"}


@functools.cache
def palette(list_name):
    """The entries of a palette list, in order, decoded from their Windows-1252 codes."""
    with open(os.path.join(ROOT, "core", "Paletas.cpp"), encoding="utf-8") as source:
        text = source.read()
    block = re.search(r"const char\* const " + LISTS[list_name] + r"\[\] = \{(.*?)\n\};", text, re.S).group(1)
    entries = []
    for codes in re.findall(r'^\s*"((?:\\x[0-9A-Fa-f]{2})+)",', block, re.M):
        entries.append(bytes(int(code, 16) for code in codes.split("\\x")[1:]).decode("cp1252"))
    return entries


@functools.cache
def cldr_names():
    names = {}
    for folder in ("annotations", "annotationsDerived"):
        for annotation in ET.parse(os.path.join(CLDR, folder, "es.xml")).iter("annotation"):
            if annotation.get("type") == "tts":
                names.setdefault(annotation.get("cp"), annotation.text.strip())
    return names


@functools.cache
def own_names():
    names = {}
    with open(os.path.join(ROOT, "ui", "NombresPropios.tsv"), encoding="utf-8") as table:
        for line in table:
            if line.startswith("U+"):
                code, name = line.rstrip("\n").split("\t")
                names[chr(int(code[2:], 16))] = name
    return names


def name_of(character):
    return cldr_names().get(character) or own_names().get(character)


def spoken(entry):
    """The entry's spoken text: its characters one by one, named ones by their names, each run of
    unnamed ones as it is, parted by commas; None when no character has a name."""
    parts, run = [], ""
    for character in entry:
        name = name_of(character)
        if name is None and not character.isspace():
            run += character
            continue
        if run:
            parts.append(run)
            run = ""
        if name is not None:
            parts.append(name)
    if run:
        parts.append(run)
    return ", ".join(parts) if any(name_of(c) for c in entry) else None


def accessible_name(entry):
    """The name the entry's list item has on the accessibility bus: its own characters, what a
    braille display shows."""
    return entry


def accessible_description(entry):
    """The description the entry's list item has on the accessibility bus: its spoken text, which
    a reader speaks after the name; none where that would only say the name again."""
    return spoken(entry) or ""
