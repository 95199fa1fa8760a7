"""The desktop the suite runs on, seen from outside the program.

e2e.sh has started an X server, a window manager and a private D-Bus session; this module starts
the built program in them, finds its controls on the accessibility bus (AT-SPI), drives it with
real X input (xdotool) and reads the clipboard as any other program would (xclip).
"""

import atexit
import math
import os
import signal
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

import pyatspi  # noqa: E402

import hablado  # noqa: E402

PROGRAM = os.environ["ORLAVETA_PROGRAM"]
OUTPUT = os.environ["ORLAVETA_E2E_OUTPUT"]

# The version the design gives the program, and the main window's title with it.
VERSION = "1.0.4 (Build 2)"
TITLE = f"Orlaveta {VERSION}"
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


# How long a wait gives the program: a reaction to a key, a click or an accessibility call, and a
# whole start (on the accessibility bus, the main window shown, mapped by the window manager and
# focused). On new Debian 12 roots (scripts/fresh-check.sh, on 16 cores and on 2), the suite
# running side by side, the slowest start took 5.1 s (Wayland under AddressSanitizer, which unwinds
# every allocation there; 1.0 s on X11) and the slowest reaction 2.8 s; with fontconfig's cache
# stale a start took more than 10 s. A passing wait ends as soon as its condition holds, so only a
# failing one ever lasts this long.
WAIT = 20.0
START = 90.0

# Logs a wait that gives up shows the end of: (label, path, process or None), in start order.
_WATCHED = []
# The last output a tool gave a helper of this module: (command, what it printed).
_last_read = [None]
# The longest each wait that ended well took, printed as the module ends, for the limits above.
_slowest = {}


@atexit.register
def _print_slowest():
    if _slowest:
        top = sorted(_slowest.items(), key=lambda item: -item[1])[:5]
        print("slowest waits: " + "; ".join(f"{what} {seconds:.2f} s" for what, seconds in top), file=sys.stderr)


def watch(label, path, process=None):
    """Has every wait that gives up show the end of the log at `path` (a program's stdout and
    stderr), and whether `process` still runs. Gives the function that stops it again."""
    entry = (label, path, process)
    _WATCHED.append(entry)

    def forget():
        if entry in _WATCHED:
            _WATCHED.remove(entry)
    return forget


def _tail(path, lines=30):
    try:
        with open(path, encoding="utf-8", errors="replace") as log:
            text = log.read().splitlines()
    except OSError as error:
        return [f"(unreadable: {error})"]
    return (["..."] if len(text) > lines else []) + text[-lines:] or ["(empty)"]


def _short(value, limit=400):
    text = repr(value)
    return text if len(text) <= limit else text[:limit] + f"... ({len(text)} characters)"


def what_was_seen():
    """The last tool output read, and the end of every watched log: what a wait that gives up
    reports besides its own last answer."""
    report = []
    if _last_read[0]:
        command, output = _last_read[0]
        report.append(f"last output read, of {' '.join(command)}: {_short(output)}")
    for label, path, process in _WATCHED:
        state = "" if process is None else (
            " (running)" if process.poll() is None else f" (exited with status {process.returncode})")
        report.append(f"{label}{state}, the end of {path}:")
        report.extend("    " + line for line in _tail(path))
    return report


def wait_for(condition, what, timeout=WAIT):
    """Polls `condition` until it gives something true, and returns that. An answer the condition
    cannot make sense of yet (it raises: a tool's output it does not expect, an accessible object
    gone while the program rebuilds it) counts as "not yet". Giving up raises AssertionError with
    the last answer, the last error, the last tool output read and the end of the program's log."""
    started = time.monotonic()
    while True:
        try:
            answer, error = condition(), None
        except Exception as raised:  # kept, and reported if it never clears
            answer, error = None, raised
        waited = time.monotonic() - started
        if answer:
            _slowest[what] = max(waited, _slowest.get(what, 0.0))
            return answer
        if waited > timeout:
            report = [f"gave up after {waited:.1f} s (the limit: {timeout:g} s) waiting for {what}",
                      f"last answer: {_short(answer)}"]
            if error is not None:
                report.append(f"last error: {type(error).__name__}: {error}")
            report += what_was_seen()
            raise AssertionError("\n".join(report)) from error
        time.sleep(0.02)


def wait_for_value(read, expected, what, timeout=WAIT):
    """Waits for read() to give `expected`, and returns it; giving up reports as wait_for does, and
    what read() gave last."""
    last = []

    def matches():
        last[:] = [read()]
        return last[0] == expected

    try:
        wait_for(matches, f"{what} to be {_short(expected)}", timeout)
    except AssertionError as gave_up:
        raise AssertionError(f"{gave_up}\nlast seen: {_short(last[0]) if last else 'nothing'}") from None
    return expected


def last_read(what, output):
    """Keeps the last answer of a helper that is no command, for the report of a wait that gives up."""
    _last_read[0] = ((what,), output)


def run(*command, **options):
    """A tool's standard output; kept for the report of a wait that gives up."""
    try:
        result = subprocess.run(command, check=True, capture_output=True, text=True, timeout=30, **options)
    except subprocess.CalledProcessError as failed:
        _last_read[0] = (command, f"status {failed.returncode}: {failed.stdout}{failed.stderr}")
        raise
    _last_read[0] = (command, result.stdout)
    return result.stdout


def active_x_window():
    """The X window the window manager has made active, or None while there is none (xprop then
    says "_NET_ACTIVE_WINDOW: not found." or gives the window id 0x0)."""
    words = run("xprop", "-root", "_NET_ACTIVE_WINDOW").split()
    try:
        window = int(words[-1], 16) if "#" in words else 0
    except ValueError:
        window = 0
    return words[-1] if window else None


def start_accessibility_bus():
    # Qt joins AT-SPI only when the accessibility bus already runs as it starts; asking for the
    # bus's address starts it.
    run("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
        "org.a11y.Bus.GetAddress")


def output_of(*command, env=None):
    """A tool's exit status and its standard output as bytes, whatever the status; kept for the
    report of a wait that gives up."""
    result = subprocess.run(command, capture_output=True, timeout=30, env=env)
    _last_read[0] = (command, result.stdout.decode("utf-8", errors="replace") if result.returncode == 0
                     else f"status {result.returncode}: {result.stderr.decode(errors='replace')}")
    return result.returncode, result.stdout


def clipboard():
    """The clipboard's text as UTF-8 (plain STRING would be Latin-1 with "?" for "•" and "€"),
    or None when nobody holds the clipboard."""
    status, text = output_of("xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING")
    return text.decode("utf-8") if status == 0 else None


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


def x_property(window, name, env=None):
    return run("xprop", "-id", str(window), name, env=env)


def x_client_list(env=None):
    """The windows the window manager manages (the root's _NET_CLIENT_LIST), as xprop names them;
    on another X server than the desktop's with `env`."""
    return run("xprop", "-root", "_NET_CLIENT_LIST", env=env).partition("#")[2].replace(",", " ").split()


def x_geometry(window):
    """(x, y, width, height) of an X window's inside on the screen, in device pixels, or of the
    screen for "-root"."""
    info = run("xwininfo", *(["-root"] if window == "-root" else ["-id", str(window)]))
    value = {}
    for line in info.splitlines():
        label, _, number = line.strip().partition(":")
        value[label] = number.strip()
    return tuple(int(value[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


# The Motif window manager hints (Xm/MwmUtil.h), in which Qt asks for a window's title-bar buttons.
MWM_FUNC_ALL, MWM_FUNC_RESIZE, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 0x1, 0x2, 0x8, 0x10, 0x20
MWM_DECOR_ALL, MWM_DECOR_TITLE, MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 0x1, 0x8, 0x20, 0x40


def motif_hints(window):
    """(flags, functions, decorations) of a window's _MOTIF_WM_HINTS."""
    values = x_property(window, "_MOTIF_WM_HINTS").split("=", 1)[1]
    return tuple(int(v, 16) for v in values.replace(",", " ").split()[:3])


# The roles the tests name, by their AT-SPI constants: the names AT-SPI itself gives are no help,
# as 2.56 renamed some (a push button is "button" there, its constant ROLE_BUTTON as well as
# ROLE_PUSH_BUTTON).
_ROLES = {int(getattr(pyatspi, "ROLE_" + name.upper().replace(" ", "_"))): name
          for name in ("alert", "application", "dialog", "filler", "frame", "label", "list", "list item", "menu",
                       "menu bar", "menu item", "notification", "panel", "push button", "radio button", "text",
                       "window")}


def role(accessible):
    """The accessible's role, as the tests name it (any other by AT-SPI's own name)."""
    found = accessible.getRole()
    return _ROLES.get(int(found)) or accessible.getRoleName()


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
        assert ACCESSIBILITY, "the program is found on the accessibility bus, which this desktop runs without"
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
        self._forget = watch(f"{name} (pid {self.process.pid})", self.log_path, self.process)
        started = time.monotonic()
        deadline = started + START
        steps = []

        def step(condition, what, short):
            value = self._while_running(condition, what, deadline)
            steps.append(f"{short} {time.monotonic() - started:.1f} s")
            return value
        try:
            self.app = step(self._application, "the program on the accessibility bus", "on AT-SPI")
            # Qt's version, as Qt tells it to AT-SPI: (6, 4) or (6, 8).
            self.qt = tuple(int(n) for n in self.app.get_toolkit_version().split(".")[:2])
            self.frame = step(lambda: self.top_level("frame", TITLE), "the main window", "window")
            self.client_area = next(c for c in self.frame if role(c) == "filler")
            self.window = None
            self.scale = 1.0
            if x11:
                self.window = step(self._x_window, "the main window on the X server", "mapped")
                step(self._is_active, "the main window to have the input focus", "focused")
                # The ratio of device pixels to Qt's device-independent ones, in which AT-SPI
                # reports every rectangle.
                width, _ = self.native_size()
                self.scale = width / extents(self.frame)[2]
        except BaseException:
            self.kill()
            raise
        # How long starts take, for the waits' limits.
        print(f"\n{name} started: " + ", ".join(steps), file=sys.stderr, flush=True)

    def _while_running(self, condition, what, deadline):
        """wait_for until `deadline`, given up at once when the program has ended."""
        ended = object()
        value = wait_for(lambda: ended if self.process.poll() is not None else condition(), what,
                         max(0.0, deadline - time.monotonic()))
        if value is ended:
            raise AssertionError("\n".join([f"the program ended with status {self.process.returncode} "
                                            f"while waiting for {what}"] + what_was_seen()))
        return value

    # -- the process ---------------------------------------------------------------------------

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=WAIT):
        started = time.monotonic()
        try:
            self.returncode = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("\n".join([f"gave up after {time.monotonic() - started:.1f} s waiting for "
                                            "the program to end"] + what_was_seen())) from None
        return self.returncode

    def signal(self, number=signal.SIGTERM):
        self.process.send_signal(number)

    def kill(self):
        self._forget()
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=WAIT)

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

    def control(self, object_name):
        """A control of the main window by its object name (a key of CONTROLS), found by role, name and panel."""
        if not self._controls:
            tree = list(descendants(self.frame))
            for key, (role_name, name, panel, _) in CONTROLS.items():
                found = [a for a, in_panel in tree if role(a) == role_name and a.name == name
                         and (panel is None or in_panel == panel)]
                assert len(found) == 1, f"{len(found)} controls {role_name} {name!r} in {panel!r}"
                self._controls[key] = found[0]
        return self._controls[object_name]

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
        for window in x_client_list():
            pid = x_property(window, "_NET_WM_PID")
            if pid.strip().endswith(f"= {self.pid}") and TITLE in x_property(window, "_NET_WM_NAME"):
                return window
        return None

    def _is_active(self):
        active = active_x_window()
        return active is not None and int(active, 16) == int(self.window, 16)

    def box_active(self):
        """The X window of a box of the program (not the main window) once the window manager has
        made it active, else None. Until then the keys still go to the main window, which its box
        blocks, and the window manager's own (Alt+F4) would close the main window, not the box."""
        active = active_x_window()
        if active is None or int(active, 16) == int(self.window, 16):
            return None
        return active if x_property(active, "_NET_WM_PID").strip().endswith(f"= {self.pid}") else None

    def x_windows_listed(self):
        """The program's windows that the window manager manages (_NET_CLIENT_LIST)."""
        return [w for w in x_client_list() if x_property(w, "_NET_WM_PID").strip().endswith(f"= {self.pid}")]

    def native_geometry(self):
        """The main window's client area on the X screen, in device pixels: (x, y, width, height)."""
        return x_geometry(self.window)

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
        entry is in view, as a user would. The entry's item is named by its characters."""
        item = next(i for i in self.items(list_name) if i.name == hablado.accessible_name(entry))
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


# Off for a module that watches the program run without the bus (e2e.sh says why).
ACCESSIBILITY = os.environ.get("ORLAVETA_E2E_ACCESSIBILITY", "on") != "off"
if ACCESSIBILITY:
    start_accessibility_bus()
