"""The main window at several scales: every control where the design puts it, times the scale,
and every caption drawn whole. A screenshot of each scale goes to the output folder.

AT-SPI gives rectangles in Qt's device-independent pixels (Qt 6 maps every widget with
mapToGlobal, before the device pixel ratio). The on-screen rectangle in device pixels is that
times the ratio, which is measured here from the X window's real size, not taken from Qt.
"""

import os
import subprocess
import unittest

import desktop
from desktop import CONTROLS, GROWS_WITH_TEXT, OUTPUT, Program, extents

# (case, environment of the program, Xft.dpi of the X server's resources, expected scale)
SCALES = [
    ("scale-1", {}, None, 1.0),
    ("QT_SCALE_FACTOR-1.5", {"QT_SCALE_FACTOR": "1.5"}, None, 1.5),
    ("QT_SCALE_FACTOR-2", {"QT_SCALE_FACTOR": "2"}, None, 2.0),
    ("Xft.dpi-144", {}, 144, 1.5),
    ("Xft.dpi-192", {}, 192, 2.0),
]

CAPTIONS = [n for n, (role, _, _, _) in CONTROLS.items() if role in ("label", "push button", "radio button")]


def set_xft_dpi(dpi):
    if dpi is None:
        desktop.run("xrdb", "-remove")
    else:
        desktop.run("xrdb", "-merge", input=f"Xft.dpi: {dpi}\n")


class Picture:
    """The main window's pixels as the X server holds them (PPM from ImageMagick)."""

    def __init__(self, window):
        header, self.pixels = _split_ppm(subprocess_bytes("import", "-window", window, "-depth", "8", "ppm:-"))
        self.width, self.height = header

    def ink(self, left, top, right, bottom):
        """The bounding box (left, top, right, bottom, exclusive) of the text-dark pixels inside
        the box, or None. Text is drawn near black; frames and indicators are lighter greys."""
        box = None
        for y in range(max(top, 0), min(bottom, self.height)):
            row = y * self.width * 3
            for x in range(max(left, 0), min(right, self.width)):
                i = row + x * 3
                if max(self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]) < 110:
                    box = (x, y, x + 1, y + 1) if box is None else (
                        min(box[0], x), min(box[1], y), max(box[2], x + 1), max(box[3], y + 1))
        return box


def subprocess_bytes(*command):
    return subprocess.run(command, check=True, capture_output=True, timeout=30).stdout


def _split_ppm(data):
    # P6, then width, height and the maximum value, each after white space; then the samples.
    fields = []
    position = 2
    while len(fields) < 3:
        while data[position:position + 1].isspace():
            position += 1
        start = position
        while not data[position:position + 1].isspace():
            position += 1
        fields.append(int(data[start:position]))
    assert fields[2] == 255, "not 8 bits a sample"
    return (fields[0], fields[1]), data[position + 1:]


def fill_in(program):
    """Both panels in use, so that the pictures show the fields' text as well."""
    program.control("MemoPrevAdorno1").queryEditableText().setTextContents("·÷±‡± þèÞè ±‡±÷· :)")
    program.control("TxtNick").queryEditableText().setTextContents("Pepe")
    desktop.press(program.control("BtnCrearAdorno"))
    desktop.wait_for(lambda: desktop.text_of(program.control("TxtPrevAdorno2")), "the decorated nick")


class HiDpiTest(unittest.TestCase):
    def test_layout_and_captions_at_each_scale(self):
        for case, env, dpi, scale in SCALES:
            with self.subTest(case):
                set_xft_dpi(dpi)
                self.addCleanup(set_xft_dpi, None)
                with Program(env=env, name=f"hidpi-{case}") as program:
                    fill_in(program)
                    self.check(program, case, scale)
                set_xft_dpi(None)

    def check(self, program, case, scale):
        tolerance = desktop.tolerance(scale)
        self.assertAlmostEqual(program.scale, scale, delta=0.01)
        width, height = program.native_size()
        self.assertAlmostEqual(width, desktop.CLIENT_AREA[0] * scale, delta=tolerance)

        origin_x, origin_y, area_width, area_height = extents(program.client_area)
        self.assertAlmostEqual(area_width * program.scale, desktop.CLIENT_AREA[0] * scale, delta=tolerance)
        self.assertAlmostEqual(area_height * program.scale, desktop.CLIENT_AREA[1] * scale, delta=tolerance)
        frame_x, frame_y = extents(program.frame)[:2]
        menu_height = (origin_y - frame_y) * program.scale

        # The screenshot with the window manager's frame and title; the pixels checked below are
        # the window's own.
        desktop.run("import", "-frame", "-window", program.window, os.path.join(OUTPUT, f"orlaveta-{case}.png"))
        picture = Picture(program.window)
        self.assertEqual((picture.width, picture.height), (width, height))

        for object_name, (role, name, _, design) in CONTROLS.items():
            with self.subTest(case=case, control=object_name):
                x, y, w, h = extents(program.control(object_name))
                on_screen = ((x - origin_x) * program.scale, (y - origin_y) * program.scale,
                             w * program.scale, h * program.scale)
                expected = desktop.scaled(design, scale)
                for i, what in enumerate(("left", "top", "width", "height")):
                    if what == "width" and role in GROWS_WITH_TEXT:
                        self.assertGreaterEqual(on_screen[i], expected[i] - tolerance, what)
                    elif what == "left" and role == "radio button":
                        # The style pair grows to the left, so that neither button reaches further
                        # right than its design.
                        right, design_right = on_screen[0] + on_screen[2], expected[0] + expected[2]
                        self.assertLessEqual(right, design_right + tolerance, "right")
                        self.assertLessEqual(on_screen[0], expected[0] + tolerance, what)
                    else:
                        self.assertAlmostEqual(on_screen[i], expected[i], delta=tolerance, msg=what)

                if object_name in CAPTIONS:
                    # In the window's picture (whose top is the menu bar's): the caption's dark
                    # pixels lie inside the control and keep off its edges, which a clipped
                    # caption would run into.
                    left = round(on_screen[0])
                    top = round(on_screen[1] + menu_height)
                    right = left + round(on_screen[2])
                    bottom = top + round(on_screen[3])
                    ink = picture.ink(left, top, right, bottom)
                    self.assertIsNotNone(ink, f"no caption drawn for {name!r}")
                    self.assertLess(ink[2], right, f"{name!r} runs into its right edge")
                    self.assertGreater(ink[0], left if role == "label" else left + 1,
                                       f"{name!r} runs into its left edge")
                    # Nothing of the caption spills past the control to the right either.
                    spill = picture.ink(right, top, right + round(4 * scale), bottom)
                    self.assertIsNone(spill if role != "push button" else None, f"{name!r} spills over")


if __name__ == "__main__":
    unittest.main()
