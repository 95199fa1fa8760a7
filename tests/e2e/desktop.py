"""The desktop the suite runs on, seen from outside the program.

e2e.sh has started an X server, a window manager and a private D-Bus session; this module starts
the built program in them, finds its controls on the accessibility bus (AT-SPI), drives it with
real X input (xdotool) and reads the clipboard as any other program would (xclip).
"""

import math
import os
import signal
import subprocess
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

import pyatspi  # noqa: E402

PROGRAM = os.environ["ORLAVETA_PROGRAM"]
OUTPUT = os.environ["ORLAVETA_E2E_OUTPUT"]

TITLE = "Orlaveta 1.0.4 (Build 2)"
CUSTOM = "Nick personalizado"
QUICK = "Nick rápido"

# Every control of the main window: accessible role and name, the panel it sits in, and its
# rectangle (left, top, width, height) in the client area at 96 dpi, that is its place in its
# group box plus the group box's own. Labels and radio buttons may be wider than this (they grow
# to fit their text); everything else is exactly this, times the scale.
_BOX1 = (8, 4)
_BOX2 = (8, 279)


def _in(box, left, top, width, height):
    return (box[0] + left, box[1] + top, width, height)


CONTROLS = {
    "GroupBox1": ("panel", CUSTOM, None, (8, 4, 306, 273)),
    "Label1": ("label", "Previsualización del adorno:", CUSTOM, _in(_BOX1, 11, 21, 133, 13)),
    "MemoPrevAdorno1": ("text", "Previsualización del adorno (Nick personalizado)", CUSTOM,
                        _in(_BOX1, 11, 37, 285, 36)),
    "BtnRetroceder1": ("push button", "Retroceder", CUSTOM, _in(_BOX1, 11, 77, 140, 18)),
    "BtnBorrar1": ("push button", "Borrar todo", CUSTOM, _in(_BOX1, 156, 77, 140, 18)),
    "ListBox1": ("list", "Letras", CUSTOM, _in(_BOX1, 11, 99, 50, 134)),
    "ListBox2": ("list", "Símbolos", CUSTOM, _in(_BOX1, 67, 99, 42, 134)),
    "ListBox3": ("list", "Emoticonos", CUSTOM, _in(_BOX1, 115, 99, 50, 134)),
    "ListBox4": ("list", "Adornos", CUSTOM, _in(_BOX1, 171, 99, 125, 134)),
    "BtnCopiar1": ("push button", "Copiar nick adornado al portapapeles", CUSTOM, _in(_BOX1, 11, 239, 285, 24)),
    "GroupBox2": ("panel", QUICK, None, (8, 279, 306, 184)),
    "Label2": ("label", "Nick:", QUICK, _in(_BOX2, 11, 21, 23, 13)),
    "TxtNick": ("text", "Nick", QUICK, _in(_BOX2, 11, 37, 285, 21)),
    "BtnRetroceder2": ("push button", "Retroceder", QUICK, _in(_BOX2, 11, 62, 140, 18)),
    "BtnBorrar2": ("push button", "Borrar todo", QUICK, _in(_BOX2, 156, 62, 140, 18)),
    "Label3": ("label", "Previsualización del adorno:", QUICK, _in(_BOX2, 11, 84, 133, 13)),
    "RadBtnTipo1": ("radio button", "Tipo 1", QUICK, _in(_BOX2, 187, 82, 51, 17)),
    "RadBtnTipo2": ("radio button", "Tipo 2", QUICK, _in(_BOX2, 249, 82, 51, 17)),
    "TxtPrevAdorno2": ("text", "Previsualización del adorno (Nick rápido)", QUICK, _in(_BOX2, 11, 101, 285, 21)),
    "BtnCrearAdorno": ("push button", "Crear adorno", QUICK, _in(_BOX2, 11, 126, 285, 18)),
    "BtnCopiar2": ("push button", "Copiar nick adornado al portapapeles", QUICK, _in(_BOX2, 11, 150, 285, 24)),
}

CLIENT_AREA = (322, 471)
GROWS_WITH_TEXT = {"label", "radio button"}


def wait_for(condition, what, timeout=5.0):
    """Polls `condition` until it gives something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up after {timeout} s waiting for {what}")
        time.sleep(0.02)


def run(*command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, timeout=30, **options).stdout


def start_accessibility_bus():
    # Qt joins AT-SPI only when the accessibility bus already runs as it starts; asking for the
    # bus's address starts it.
    run("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
        "org.a11y.Bus.GetAddress")


def clipboard():
    """The clipboard's text as UTF-8 (plain STRING would be Latin-1 with "?" for "•" and "€"),
    or None when nobody holds the clipboard."""
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"],
                            capture_output=True, timeout=10)
    return result.stdout.decode("utf-8") if result.returncode == 0 else None


def key(*keys):
    """Real key presses, to whichever window has the X input focus."""
    run("xdotool", "key", "--delay", "30", *keys)


def type_text(text):
    # xdotool types "Ñ", "Á", "Ú" as lower case; those go in through setTextContents instead.
    assert text.isascii(), text
    run("xdotool", "type", "--delay", "30", text)


def click_at(x, y, button=1):
    # No --sync: it waits forever when the pointer already stands there. The X server handles the
    # move before the button anyway.
    run("xdotool", "mousemove", str(x), str(y), "click", str(button))


def x_property(window, name):
    return run("xprop", "-id", str(window), name)


# The Motif window manager hints (Xm/MwmUtil.h), in which Qt asks for a window's title-bar buttons.
MWM_FUNC_ALL, MWM_FUNC_RESIZE, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 0x1, 0x2, 0x8, 0x10, 0x20
MWM_DECOR_ALL, MWM_DECOR_TITLE, MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 0x1, 0x8, 0x20, 0x40


def motif_hints(window):
    """(flags, functions, decorations) of a window's _MOTIF_WM_HINTS."""
    values = x_property(window, "_MOTIF_WM_HINTS").split("=", 1)[1]
    return tuple(int(v, 16) for v in values.replace(",", " ").split()[:3])


def role(accessible):
    return accessible.getRoleName()


def has_state(accessible, state):
    return accessible.getState().contains(state)


def extents(accessible):
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (box.x, box.y, box.width, box.height)


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


def caret_of(accessible):
    return accessible.queryText().caretOffset


def selection_of(accessible):
    """The selected range (start, end) of a text control, or None when nothing is selected."""
    text = accessible.queryText()
    if text.getNSelections() == 0:
        return None
    start, end = text.getSelection(0)
    return (start, end) if start != end else None


def descendants(root, panel=None):
    """(accessible, the name of the panel it lies in) for every accessible below `root`, without
    the entries of lists (hundreds of them, asked for apart)."""
    for child in root:
        if child is None:
            continue
        yield child, panel
        kind = role(child)
        if kind != "list":
            yield from descendants(child, child.name if kind == "panel" else panel)


def press(accessible):
    """AT-SPI's Press. Qt answers it with an animated click, released about 100 ms later, and
    carries it out even while a modal box is open: callers wait for the result and look for an
    open alert first."""
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("Press") if "Press" in names else 0)


class Program:
    """The built program, started on the suite's desktop with its accessibility on."""

    def __init__(self, env=None, name="orlaveta", x11=True):
        environment = dict(os.environ)
        # With the bus address handed down, Qt 6.4 never registers; it finds the bus through the
        # session bus itself.
        environment.pop("AT_SPI_BUS_ADDRESS", None)
        environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        for variable, value in (env or {}).items():
            # None takes a variable out.
            if value is None:
                environment.pop(variable, None)
            else:
                environment[variable] = value
        self.log_path = os.path.join(OUTPUT, f"{name}.log")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([PROGRAM], env=environment, stdout=log, stderr=subprocess.STDOUT)
        self.returncode = None
        self._controls = {}
        try:
            self.app = wait_for(self._application, "the program on the accessibility bus", 20)
            self.frame = wait_for(lambda: self.top_level("frame", TITLE), "the main window", 10)
            self.client_area = next(c for c in self.frame if role(c) == "filler")
            self.window = None
            self.scale = 1.0
            if x11:
                self.window = wait_for(self._x_window, "the main window on the X server", 10)
                wait_for(self._is_active, "the main window to have the input focus", 10)
                # The ratio of device pixels to Qt's device-independent ones, in which AT-SPI
                # reports every rectangle.
                width, _ = self.native_size()
                self.scale = width / extents(self.frame)[2]
        except BaseException:
            self.kill()
            raise

    # -- the process ---------------------------------------------------------------------------

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=10.0):
        self.returncode = self.process.wait(timeout=timeout)
        return self.returncode

    def signal(self, number=signal.SIGTERM):
        self.process.send_signal(number)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=10)

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as log:
            return log.read()

    # -- accessibility -------------------------------------------------------------------------

    def _application(self):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.pid:
                return app
        return None

    def top_level(self, role_name, name=None):
        """A window of the program (frame, dialog, alert) that is showing."""
        for window in self.app:
            if window is None or role(window) != role_name:
                continue
            if (name is None or window.name == name) and has_state(window, pyatspi.STATE_SHOWING):
                return window
        return None

    def find_all(self, role_name, name=None, panel=None, root=None):
        return [a for a, in_panel in descendants(root or self.frame)
                if role(a) == role_name and (name is None or a.name == name)
                and (panel is None or in_panel == panel)]

    def find(self, role_name, name=None, panel=None, root=None):
        found = self.find_all(role_name, name, panel, root)
        where = f" in {panel!r}" if panel else ""
        assert len(found) == 1, f"{len(found)} controls {role_name} {name!r}{where}"
        return found[0]

    def control(self, spec_name):
        """A control of the main window by its name in CONTROLS, found by role, name and panel."""
        if not self._controls:
            tree = list(descendants(self.frame))
            for key, (role_name, name, panel, _) in CONTROLS.items():
                found = [a for a, in_panel in tree if role(a) == role_name and a.name == name
                         and (panel is None or in_panel == panel)]
                assert len(found) == 1, f"{len(found)} controls {role_name} {name!r} in {panel!r}"
                self._controls[key] = found[0]
        return self._controls[spec_name]

    def focused(self):
        """The name in CONTROLS of the control with the keyboard focus, or None. A list entry
        keeps its focused state after the focus has gone, so only the lists themselves are asked."""
        found = [n for n in CONTROLS if has_state(self.control(n), pyatspi.STATE_FOCUSED)]
        assert len(found) <= 1, found
        return found[0] if found else None

    def move_focus(self, keys):
        """Presses a key that moves the focus, and gives where the focus has gone: once Qt has
        taken the key, the focus is no longer where it was."""
        before = self.focused()
        key(keys)
        return wait_for(lambda: (now := self.focused()) != before and now, f"{keys} to move the focus from {before}")

    def items(self, list_name):
        lst = self.find("list", list_name, CUSTOM)
        return [lst.getChildAtIndex(i) for i in range(lst.childCount)]

    # -- X11 -----------------------------------------------------------------------------------

    def _x_window(self):
        listing = run("xprop", "-root", "_NET_CLIENT_LIST")
        if "#" not in listing:
            return None
        for window in listing.split("#", 1)[1].replace(",", " ").split():
            pid = x_property(window, "_NET_WM_PID")
            if pid.strip().endswith(f"= {self.pid}") and TITLE in x_property(window, "_NET_WM_NAME"):
                return window
        return None

    def _is_active(self):
        active = run("xprop", "-root", "_NET_ACTIVE_WINDOW").split()[-1]
        return int(active, 16) == int(self.window, 16)

    def native_geometry(self):
        """The main window's client area on the X screen, in device pixels: (x, y, width, height)."""
        info = run("xwininfo", "-id", self.window)
        value = {}
        for line in info.splitlines():
            label, _, number = line.strip().partition(":")
            if label in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
                value[label] = int(number)
        return (value["Absolute upper-left X"], value["Absolute upper-left Y"], value["Width"], value["Height"])

    def native_size(self):
        return self.native_geometry()[2:]

    def to_screen(self, x, y):
        """A point AT-SPI gives (device-independent pixels) as X screen pixels."""
        return (round(x * self.scale), round(y * self.scale))

    def click(self, accessible, dx=None, dy=None):
        """A real click: the pointer moved into the control's on-screen rectangle, the left button
        pressed and released. By default at its centre; dx, dy place it from the top-left."""
        x, y, width, height = extents(accessible)
        assert width > 0 and height > 0, f"{accessible.name!r} is not on screen"
        point = (x + (width / 2 if dx is None else dx), y + (height / 2 if dy is None else dy))
        click_at(*self.to_screen(*point))

    def click_item(self, list_name, entry):
        """Clicks an entry of a palette list, first turning the list's mouse wheel until the
        entry is in view, as a user would."""
        item = next(i for i in self.items(list_name) if i.name == entry)
        lst = self.find("list", list_name, CUSTOM)
        _, top, _, height = extents(lst)
        bottom = top + height
        for _ in range(20):
            _, y, _, row = extents(item)
            if has_state(item, pyatspi.STATE_SHOWING) and top <= y and y + row <= bottom:
                break
            # A notch of the wheel moves three rows.
            rows = (y + row - bottom) / row if y + row > bottom else (top - y) / row
            x_wheel, y_wheel = self.to_screen(*_centre(extents(lst)))
            run("xdotool", "mousemove", str(x_wheel), str(y_wheel), "click", "--repeat",
                str(max(1, math.ceil(rows / 3))), "--delay", "10", "5" if y + row > bottom else "4")
        else:
            raise AssertionError(f"{entry!r} never came into view in {list_name!r}")
        self.click(item)
        return item

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()


def _centre(rect):
    x, y, width, height = rect
    return (x + width / 2, y + height / 2)


def scaled(rect, scale):
    return tuple(v * scale for v in rect)


def tolerance(scale):
    """One pixel per 96-dpi unit."""
    return scale


start_accessibility_bus()
