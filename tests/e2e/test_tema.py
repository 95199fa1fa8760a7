"""The desktop's light or dark style, from the XDG desktop portal: a stand-in for the portal's
Settings on the session bus (portal_falso.py) serves color-scheme, and screenshots show what the
windows then look like: their ground, and the contrast of their texts on it. Light, then dark while
the program runs (both windows and the warning box), then light again; and with no portal, or no
preference, the program looks as it always has."""

import collections
import os
import subprocess
import sys
import unittest

import pyatspi

import desktop
from desktop import Program, has_state, key, wait_for

# The dark palette's grounds: the windows' and the fields' and lists'.
DARK_WINDOW = (0x2D, 0x2D, 0x2D)
DARK_BASE = (0x1E, 0x1E, 0x1E)
# The least contrast of text on its ground (WCAG's for body text: 4.5; the design's black on grey
# has more than 7).
TEXT_CONTRAST = 7.0


def luminance(colour):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in colour)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


class Shot:
    """A screenshot of an X window, or of a rectangle of it, as rows of (r, g, b)."""

    def __init__(self, window, crop=None):
        data = subprocess.run(["import", "-window", window] + (["-crop", "%dx%d+%d+%d" % crop] if crop else [])
                              + ["ppm:-"], check=True, capture_output=True, timeout=30).stdout
        fields, position = [], 0
        while len(fields) < 4:
            while data[position:position + 1].isspace():
                position += 1
            if data[position:position + 1] == b"#":
                position = data.index(b"\n", position)
                continue
            end = position
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[position:end])
            position = end
        assert fields[0] == b"P6", fields
        self.width, self.height = int(fields[1]), int(fields[2])
        pixels = data[position + 1:]
        self.pixels = [tuple(pixels[i:i + 3]) for i in range(0, 3 * self.width * self.height, 3)]

    def ground(self):
        """The most common colour."""
        return collections.Counter(self.pixels).most_common(1)[0][0]

    def text_contrast(self):
        """The highest contrast of any colour with the ground: the texts' and the glyphs'."""
        ground = self.ground()
        return max(contrast(ground, colour) for colour in set(self.pixels))

    def differing(self, other):
        """The share of pixels that differ from another shot of the same size."""
        assert (self.width, self.height) == (other.width, other.height)
        return sum(a != b for a, b in zip(self.pixels, other.pixels)) / len(self.pixels)

    def __repr__(self):
        return f"<{self.width}x{self.height} ground {self.ground()}>"


class Portal:
    """The stand-in portal, serving color-scheme `value` until told another."""

    def __init__(self, value):
        self.log_path = os.path.join(desktop.OUTPUT, "portal.log")
        self.log = open(self.log_path, "w", encoding="utf-8")
        self.process = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "portal_falso.py"),
                                         str(value)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=self.log, text=True)
        self.forget = desktop.watch(f"the stand-in portal (pid {self.process.pid})", self.log_path, self.process)
        line = self.process.stdout.readline()
        assert line == "ready\n", f"the stand-in portal said {line!r}: " + "\n".join(desktop.what_was_seen())

    def change(self, value):
        self.process.stdin.write(f"{value}\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        assert line == f"changed {value}\n", line

    def stop(self):
        self.forget()
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=desktop.WAIT)
        self.process.stdout.close()
        self.process.stdin.close()
        self.log.close()


def save(window, name):
    """A screenshot for the reader, in the module's output folder."""
    desktop.run("import", "-window", window, os.path.join(desktop.OUTPUT, f"{name}.png"))


def is_light(shot):
    return luminance(shot.ground()) > 0.6


def near(a, b):
    # The screenshots of coloured greys come dithered, a few steps either way in each channel.
    return all(abs(x - y) <= 4 for x, y in zip(a, b))


def shot_with_ground(window, *grounds):
    """A screenshot whose ground is (near) one of `grounds`; raises, saying what it saw, while it is
    not (a wait that gives up shows the last ground seen)."""
    shot = Shot(window)
    if not any(near(shot.ground(), ground) for ground in grounds):
        raise AssertionError(f"the ground is {shot.ground()}, not one of {grounds}")
    return shot


def light_shot(window):
    shot = Shot(window)
    if not is_light(shot):
        raise AssertionError(f"the ground is {shot.ground()}, not light")
    return shot


# Two KDE colour schemes as KDE writes them to kdeglobals (Breeze and Breeze Dark's colours):
# {group: (background, foreground)}.
BREEZE = {"Window": ((239, 240, 241), (35, 38, 41)), "View": ((255, 255, 255), (35, 38, 41)),
          "Button": ((252, 252, 252), (35, 38, 41)), "Selection": ((61, 174, 233), (255, 255, 255))}
BREEZE_DARK = {"Window": ((32, 35, 38), (252, 252, 252)), "View": ((27, 30, 32), (252, 252, 252)),
               "Button": ((41, 44, 48), (252, 252, 252)), "Selection": ((61, 174, 233), (252, 252, 252))}


def write_kdeglobals(scheme):
    folder = os.path.join(os.environ["HOME"], ".config")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "kdeglobals"), "w", encoding="utf-8") as kdeglobals:
        for group, (background, foreground) in scheme.items():
            kdeglobals.write(f"[Colors:{group}]\nBackgroundNormal={','.join(map(str, background))}\n"
                             f"ForegroundNormal={','.join(map(str, foreground))}\n\n")


class ThemeTest(unittest.TestCase):
    def start(self, portal_value):
        """The program, with the stand-in portal serving `portal_value` (None: no portal)."""
        if portal_value is not None:
            portal = Portal(portal_value)
            self.addCleanup(portal.stop)
        else:
            portal = None
        program = Program(name=f"{self.id().rsplit('.', 1)[-1]}-{portal_value}")
        self.addCleanup(program.kill)
        return program, portal

    def active_window(self, title):
        return wait_for(lambda: (window := desktop.active_x_window())
                        and f'= "{title}"' in desktop.x_property(window, "_NET_WM_NAME") and window,
                        f"the window {title!r} active")

    def test_light_then_dark_while_running_then_light_again(self):
        program, portal = self.start(2)
        light = wait_for(lambda: light_shot(program.window),
                         "the main window in the light style")
        self.assertGreaterEqual(light.text_contrast(), TEXT_CONTRAST)
        save(program.window, "light")

        portal.change(1)
        # The lists and the fields take more of the main window than the window's own ground.
        dark = wait_for(lambda: shot_with_ground(program.window, DARK_WINDOW, DARK_BASE),
                        "the main window in the dark style")
        self.assertGreaterEqual(dark.text_contrast(), TEXT_CONTRAST)
        save(program.window, "dark")
        # The lists' glyphs, light on the lists' dark ground.
        x0, y0, _, _ = program.native_geometry()
        for name in ("Letras", "Símbolos", "Adornos"):
            with self.subTest(name):
                x, y, width, height = desktop.extents(program.find("list", name, desktop.CUSTOM))
                glyphs = Shot(program.window, (width - 8, height - 8, x - x0 + 4, y - y0 + 4))
                self.assertEqual(glyphs.ground(), DARK_BASE)
                self.assertGreaterEqual(glyphs.text_contrast(), TEXT_CONTRAST)

        # The About box, opened in the dark style.
        key("alt+y")
        wait_for(lambda: [i for i in program.find_all("menu item", "Acerca de...")
                          if has_state(i, pyatspi.STATE_SHOWING)], "the Ayuda menu")
        key("a")
        about = self.active_window("Orlaveta")
        shot = wait_for(lambda: shot_with_ground(about, DARK_WINDOW), "the About box in the dark style")
        save(about, "dark-about")
        self.assertGreaterEqual(shot.text_contrast(), TEXT_CONTRAST)
        key("Return")
        wait_for(lambda: program.top_level("dialog", "Orlaveta") is None, "the About box to close")

        # The warning box: "Crear adorno" with no nick.
        desktop.press(program.control("BtnCrearAdorno"))
        wait_for(lambda: program.top_level("alert"), "the warning box")
        warning = self.active_window("Orlaveta")
        shot = wait_for(lambda: shot_with_ground(warning, DARK_WINDOW), "the warning box in the dark style")
        save(warning, "dark-warning")
        self.assertGreaterEqual(shot.text_contrast(), TEXT_CONTRAST)
        key("Return")
        wait_for(lambda: program.top_level("alert") is None, "the warning box to close")

        # Light again, as it was.
        portal.change(2)
        wait_for(lambda: shot_with_ground(program.window, light.ground()), "the main window light again")

    def test_kde_colour_scheme_followed_while_running(self):
        # Qt's own KDE theme reads the scheme as the program starts; KDE's notice of a new one
        # (KGlobalSettings' notifyChange, 0 for the palette) has it read again.
        self.addCleanup(os.remove, os.path.join(os.environ["HOME"], ".config", "kdeglobals"))
        write_kdeglobals(BREEZE)
        program = Program(name="kde", env={"XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "5",
                                           "KDE_FULL_SESSION": "true"})
        self.addCleanup(program.kill)
        grounds = lambda scheme: (scheme["Window"][0], scheme["View"][0])
        light = wait_for(lambda: shot_with_ground(program.window, *grounds(BREEZE)), "Breeze's colours")
        self.assertGreaterEqual(light.text_contrast(), TEXT_CONTRAST)

        write_kdeglobals(BREEZE_DARK)
        desktop.run("dbus-send", "--session", "--type=signal", "/KGlobalSettings",
                    "org.kde.KGlobalSettings.notifyChange", "int32:0", "int32:0")
        dark = wait_for(lambda: shot_with_ground(program.window, *grounds(BREEZE_DARK)), "Breeze Dark's colours")
        self.assertGreaterEqual(dark.text_contrast(), TEXT_CONTRAST)
        save(program.window, "kde-dark")

    def test_no_portal_or_no_preference_changes_nothing(self):
        shots = {}
        for value in (2, None, 0):
            with self.subTest(portal=value):
                program, portal = self.start(value)
                shots[value] = wait_for(lambda: light_shot(program.window),
                                        "the main window, light")
                program.kill()
                if portal:
                    portal.stop()
        # The same window, but for the caret, which blinks.
        for value in (None, 0):
            with self.subTest(portal=value):
                self.assertLess(shots[value].differing(shots[2]), 0.002)
                self.assertEqual(shots[value].ground(), shots[2].ground())


if __name__ == "__main__":
    unittest.main()
