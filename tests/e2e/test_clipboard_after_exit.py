"""The copied nick after the program has gone. On X11 the clipboard is the program's own until it
exits. A clipboard manager (the freedesktop CLIPBOARD_MANAGER protocol, here xfsettingsd) takes the
text over when the program quits; without one, or with one that does not answer, refuses or says
it saved without taking anything, the program hands the text to its keeper, guardian, which
serves it until another program copies something. Either way the program itself quits at once
with status 0, by "Salir", by the window's close button or by SIGTERM and SIGINT, and a copy made
by another program meanwhile is never overwritten.

The keeper is also tested alone: what it answers (ICCCM targets, INCR for large texts), that a
newer one replaces it, that it ends with the display, and that it refuses to be run by hand."""

import ctypes
import enum
import itertools
import os
import pty
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import pyatspi
from gi.repository import GLib
from Xlib import X
from Xlib import display as xdisplay
from Xlib.protocol import event as xevent

import compositor
import desktop

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "security"))
import strace_session  # noqa: E402  (the keeper's checks of the strace session, for the Wayland keeper)
from desktop import OUTPUT, PROGRAM, Program, has_state, text_of, wait_for

# Where the build and the package put the keeper beside the program.
KEEPER_BESIDE = os.path.join("libexec", "orlaveta", "guardian")
GUARDIAN = os.path.normpath(os.path.join(os.path.dirname(PROGRAM), "..", KEEPER_BESIDE))
# Longer than the largest property one core X request can write (256 KiB): served in pieces (INCR).
MIB = 1 << 20
PR_SET_CHILD_SUBREAPER = 36


def handover(window, data):
    """What the program writes to the keeper: the header, with the window that owns the copy, and
    the text."""
    return b"orlaveta-guardian 1 %d %d\n" % (window, len(data)) + data


def selection_owner(name, display=None):
    """The X window that owns a selection, 0 for none (Xlib, as xclip has no way to ask)."""
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XGetSelectionOwner.restype = ctypes.c_ulong
    xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = xlib.XOpenDisplay(display.encode() if display else None)
    assert connection, f"cannot open the X display {display or os.environ.get('DISPLAY')}"
    try:
        return xlib.XGetSelectionOwner(connection, xlib.XInternAtom(connection, name.encode(), 0))
    finally:
        xlib.XCloseDisplay(connection)


def laid_out_as_installed(tree):
    """Where a copy of the program and one of its keeper go in `tree`, for the program to find
    that keeper beside itself."""
    return os.path.join(tree, "bin", os.path.basename(PROGRAM)), os.path.join(tree, KEEPER_BESIDE)


def read_clipboard(target=None):
    """What `xclip -o -selection clipboard` prints (with `-t target`), as bytes; None when it fails."""
    command = ["xclip", "-o", "-selection", "clipboard"] + (["-t", target] if target else [])
    result = subprocess.run(command, capture_output=True, timeout=30)
    return result.stdout if result.returncode == 0 else None


def guardians(display=None, user=None, path=GUARDIAN):
    """{pid: state} of the keepers (at `path`) running on this suite's display or the X display
    given, or run by the user given (a session's, whose processes' environment root may not read
    here) and adopted by this process; others run beside them (the desktop tests' sessions run as
    the same user)."""
    found = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            # The program starts the keeper by its path, which is its first argument.
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                if os.path.realpath(cmdline.read().split(b"\0")[0]) != os.path.realpath(path).encode():
                    continue
            if user is not None:
                with open(f"/proc/{entry}/status") as status:
                    fields = dict(line.split(":", 1) for line in status if ":" in line)
                if int(fields["Uid"].split()[0]) != user or int(fields["PPid"]) != os.getpid():
                    continue
            else:
                with open(f"/proc/{entry}/environ", "rb") as environ:
                    if f"DISPLAY={display or os.environ['DISPLAY']}".encode() not in environ.read().split(b"\0"):
                        continue
            with open(f"/proc/{entry}/stat") as stat:
                found[int(entry)] = stat.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
    return found


def zombie_children():
    """Our children of the program's that have ended and not been reaped (the one that starts the
    keeper is a copy of the program). This process is a subreaper, so the program's orphans come
    here."""
    me, found = str(os.getpid()), []
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat") as stat:
                name, fields = stat.read().split(" (", 1)[1].rsplit(")", 1)
        except OSError:
            continue
        state, parent = fields.split()[:2]
        if parent == me and state == "Z" and name == os.path.basename(PROGRAM)[:15]:
            found.append(int(entry))
    return found


def answers(call):
    """What an AT-SPI call gives, or None when the program did not answer it in time."""
    try:
        return call()
    except GLib.GError:
        return None


def reap(pid):
    """The exit status of an adopted process once it has ended, else None."""
    try:
        done, status = os.waitpid(pid, os.WNOHANG)
    except ChildProcessError:
        return None
    return os.waitstatus_to_exitcode(status) if done == pid else None


class Copier:
    """Another program copying: xclip in the foreground, until someone else takes the clipboard."""

    def __init__(self, text, env=None):
        self.errors = tempfile.TemporaryFile()
        self.process = subprocess.Popen(["xclip", "-quiet", "-i", "-selection", "clipboard"], env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=self.errors)
        self.process.stdin.write(text)
        self.process.stdin.close()

    def running(self):
        """True while xclip runs; raises, with its status and what it wrote, once it has ended (for
        a wait for it to own the clipboard to report)."""
        if self.process.poll() is not None:
            self.errors.seek(0)
            raise AssertionError(f"xclip ended with status {self.process.returncode}: {self.errors.read()!r}")
        return True

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=desktop.WAIT)
        self.errors.close()


class _XSelectionEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class _XPropertyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("atom", ctypes.c_ulong),
                ("time", ctypes.c_ulong), ("state", ctypes.c_int)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("selection", _XSelectionEvent), ("property", _XPropertyEvent),
                ("pad", ctypes.c_long * 24)]


class Requestor:
    """A client that asks for the clipboard and reads an INCR transfer piece by piece, at its own
    pace (Xlib through ctypes; xclip reads it all at once)."""

    SELECTION_NOTIFY, PROPERTY_NOTIFY, PROPERTY_NEW_VALUE, PROPERTY_CHANGE_MASK = 31, 28, 0, 1 << 22

    def __init__(self):
        x = self.x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = ([ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2
                                          + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2)
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XConvertSelection.argtypes = [ctypes.c_void_p] + [ctypes.c_ulong] * 5
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
        x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
            ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x.XDeleteProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
        x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = x.XOpenDisplay(None)
        assert self.display, "no X display"
        self.window = x.XCreateSimpleWindow(self.display, x.XDefaultRootWindow(self.display), 0, 0, 1, 1, 0, 0, 0)
        x.XSelectInput(self.display, self.window, self.PROPERTY_CHANGE_MASK)
        self.property = self.atom("_PRUEBA")

    def atom(self, name):
        return self.x.XInternAtom(self.display, name.encode(), 0)

    def close(self):
        self.x.XCloseDisplay(self.display)

    def event(self, wanted, what):
        def next_one():
            while self.x.XPending(self.display):
                event = _XEvent()
                self.x.XNextEvent(self.display, ctypes.byref(event))
                if wanted(event):
                    return event
            return None
        return wait_for(next_one, what)

    def read(self, delete):
        kind, form, items, after, data = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), \
            ctypes.c_void_p()
        self.x.XGetWindowProperty(self.display, self.window, self.property, 0, MIB, int(delete), 0, ctypes.byref(kind),
                                  ctypes.byref(form), ctypes.byref(items), ctypes.byref(after), ctypes.byref(data))
        size = items.value * {8: 1, 16: 2, 32: ctypes.sizeof(ctypes.c_long)}.get(form.value, 0)
        value = ctypes.string_at(data, size) if data else b""
        if data:
            self.x.XFree(data)
        return kind.value, value

    def touch(self):
        """Changes another property of the window: an event for whoever watches it."""
        self.x.XChangeProperty(self.display, self.window, self.atom("_OTRA"), 31, 8, 0, b"x", 1)
        self.x.XFlush(self.display)

    def start_incr(self, target):
        """Asks for `target` and checks that the answer comes by INCR; the first piece follows."""
        self.x.XConvertSelection(self.display, self.atom("CLIPBOARD"), self.atom(target), self.property, self.window, 0)
        self.x.XFlush(self.display)
        notify = self.event(lambda e: e.type == self.SELECTION_NOTIFY, f"the answer for {target}")
        assert notify.selection.property == self.property, "the keeper refused"
        kind, _ = self.read(delete=True)
        assert kind == self.atom("INCR"), f"no INCR but type {kind}"
        self.x.XFlush(self.display)

    def piece(self):
        self.event(lambda e: e.type == self.PROPERTY_NOTIFY and e.property.atom == self.property
                   and e.property.state == self.PROPERTY_NEW_VALUE, "the next piece")
        _, value = self.read(delete=True)
        self.x.XFlush(self.display)
        return value



class Manager(enum.Enum):
    ABSENT = "no clipboard manager"
    XFSETTINGSD = "xfsettingsd"
    # Owns CLIPBOARD_MANAGER and never answers: hung, or gone without giving up the selection.
    SILENT = "a manager that never answers"
    # Answers SAVE_TARGETS at once with property None.
    REFUSING = "a manager that refuses"
    # Answers SAVE_TARGETS at once as a success and takes nothing, as wlroots' X11 window manager
    # does under Xwayland.
    PRETENDING = "a manager that says it saved and takes nothing"


# The stand-in managers: own CLIPBOARD_MANAGER, then answer as their kind does.
STAND_IN_MANAGER = r"""
import sys, time
from Xlib import X, display
from Xlib.protocol import event
kind = sys.argv[1]
d = display.Display()
window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
window.set_selection_owner(d.intern_atom("CLIPBOARD_MANAGER"), X.CurrentTime)
d.flush()
if kind == "SILENT":
    time.sleep(3600)
while True:
    asked = d.next_event()
    if asked.type == X.SelectionRequest:
        asked.requestor.send_event(event.SelectionNotify(
            time=asked.time, requestor=asked.requestor, selection=asked.selection, target=asked.target,
            property=X.NONE if kind == "REFUSING" else asked.property))
        d.flush()
"""


MIME_TARGETS = ("text/plain", "text/plain;charset=utf-8")


def desktop_of_its_own(test):
    """Another X server, stopped at the end of the test at the latest; gives its display name, once
    a client can connect to it, and what stops it. A wait that gives up shows its output."""
    read_end, write_end = os.pipe()
    log_path = os.path.join(OUTPUT, f"xvfb-{test._testMethodName}.log")
    with open(log_path, "wb") as log:
        # -noreset: a server that resets when its last client leaves drops a client that is
        # connecting just then. -audit 4: its log tells which clients came and went.
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset", "-audit", "4"],
                                pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
    forget = desktop.watch("the test's own Xvfb", log_path, xvfb)

    def stop():
        forget()
        if xvfb.poll() is None:
            xvfb.terminate()
            xvfb.wait(timeout=desktop.WAIT)
    test.addCleanup(stop)
    os.close(write_end)
    with os.fdopen(read_end) as number:
        display = ":" + number.readline().strip()
    wait_for(lambda: selection_owner("CLIPBOARD", display) == 0, f"a client to connect to Xvfb on {display}")
    return display, stop


class Quit(enum.Enum):
    SALIR = '"Salir"'
    CLOSE_BUTTON = "the close button"
    SIGTERM = "SIGTERM"
    SIGINT = "SIGINT"


class Text(enum.Enum):
    SHORT = "a short nick outside Latin-1"
    MEBIBYTE = "1 MiB, by INCR"


def nick(kind):
    if kind is Text.SHORT:
        return "Łukasz ☃ Ωmega"
    # Characters of one, two and three bytes, cut to 1 MiB of UTF-8 at a character. (AT-SPI counts
    # Qt's text in UTF-16 units, which these have one each.)
    piece = "Pepe ÑANDÚ € ☃ Łódź "
    text = piece * (MIB // len(piece.encode()) + 1)
    while len(text.encode()) > MIB:
        text = text[:-1]
    return text


def setUpModule():
    # The keeper leaves the program's process tree at once; as a subreaper this process adopts it,
    # and sees how it ends and that nothing is left unreaped.
    libc = ctypes.CDLL(None, use_errno=True)
    assert libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0, os.strerror(ctypes.get_errno())


class ClipboardAfterExitTest(unittest.TestCase):

    def start_manager(self, kind):
        self.assertEqual(selection_owner("CLIPBOARD_MANAGER"), 0, "a clipboard manager runs already")
        log_path = os.path.join(OUTPUT, f"{kind.name.lower()}-{self._testMethodName}.log")
        log = open(log_path, "ab")
        command = (["xfsettingsd", "--replace"] if kind is Manager.XFSETTINGSD
                   else [sys.executable, "-c", STAND_IN_MANAGER, kind.name])
        manager = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT)
        forget = desktop.watch(kind.value, log_path, manager)

        def stop():
            manager.terminate()
            manager.wait(timeout=desktop.WAIT)
            log.close()
            forget()
            wait_for(lambda: not selection_owner("CLIPBOARD_MANAGER"), f"{kind.value} to end")
        wait_for(lambda: selection_owner("CLIPBOARD_MANAGER"), f"{kind.value} to own CLIPBOARD_MANAGER", desktop.START)
        return stop

    def start_and_copy(self, name, text):
        """The program started, `text` decorated in the quick nick panel and copied; gives the
        program and the copy."""
        program = Program(name=name)
        self.addCleanup(program.kill)
        # The menu found while the texts are small: walking the tree past a 1 MiB text is slow,
        # under a sanitizer slower than AT-SPI's timeout.
        program.menu = (program.find("menu item", "Archivo"), program.find_all("menu item", "Salir"))
        nick_field = program.control("TxtNick")
        nick_field.queryEditableText().setTextContents(text)
        wait_for(lambda: nick_field.queryText().characterCount == len(text), "the nick", desktop.START)
        program.click(program.control("BtnCrearAdorno"))
        preview = program.control("TxtPrevAdorno2")
        wait_for(lambda: preview.queryText().characterCount > len(text), "the decorated nick", desktop.START)
        copy = text_of(preview)
        self.assertIn(text, copy)
        program.click(program.control("BtnCopiar2"))
        wait_for(lambda: read_clipboard("UTF8_STRING") == copy.encode(), "the copy on the clipboard", desktop.START)
        return program, copy

    @staticmethod
    def click_answered(program, accessible, name):
        """Clicks a control once the program tells where it is; gives the time of the click."""
        x, y, width, height = wait_for(lambda: answers(lambda: desktop.extents(accessible)),
                                       f"the program to tell where {name} is", 120)
        started = time.monotonic()
        desktop.click_at(*program.to_screen(x + width / 2, y + height / 2))
        return started

    def quit(self, program, how):
        """Ends the program the way given; gives the seconds from the last click or the signal to
        the end of the process."""
        if how is Quit.SALIR:
            archivo, items = program.menu
            # After a 1 MiB copy the program is busy with the text's accessibility events for a
            # while, under a sanitizer longer than one AT-SPI call waits: every call is retried
            # until it is answered.
            self.click_answered(program, archivo, "Archivo")
            salir = wait_for(lambda: answers(lambda: [i for i in items if has_state(i, pyatspi.STATE_SHOWING)]),
                             "the Archivo menu", 120)[0]
            started = self.click_answered(program, salir, "Salir")
        elif how is Quit.CLOSE_BUTTON:
            # The rightmost button of openbox's title bar, above the client area's right edge.
            left, top, width, _ = program.native_geometry()
            extents = desktop.x_property(program.window, "_NET_FRAME_EXTENTS").split("=", 1)[1]
            _, right, title, _ = (int(v) for v in extents.split(","))
            started = time.monotonic()
            desktop.click_at(left + width + right - title // 2 - 2, top - title // 2)
        else:
            started = time.monotonic()
            program.signal(signal.SIGTERM if how is Quit.SIGTERM else signal.SIGINT)
        # Not a limit on the time, only what tells a hang from a slow machine.
        status = program.wait_exit(timeout=desktop.START)
        return status, time.monotonic() - started

    def test_the_copy_outlives_the_program(self):
        # Every way of quitting with the real desktops' cases; the stand-ins for a refusing manager
        # and a pretending one by signal only, as the way of quitting changes nothing there.
        for manager in Manager:
            ways = [Quit.SIGTERM] if manager in (Manager.REFUSING, Manager.PRETENDING) else Quit
            stop_manager = self.start_manager(manager) if manager is not Manager.ABSENT else None
            try:
                for how, kind in itertools.product(ways, Text):
                    with self.subTest(manager=manager.value, quit=how.value, text=kind.value):
                        self.check_row(manager, how, kind)
            finally:
                if stop_manager:
                    stop_manager()

    def test_a_copy_made_while_the_program_quits_stays(self):
        """Another program copies while the program waits for a manager that never answers: the
        keeper takes nothing, and the newer copy stays."""
        stop_manager = self.start_manager(Manager.SILENT)
        self.addCleanup(stop_manager)
        before = set(guardians())
        program, _ = self.start_and_copy("newer-copy", nick(Text.SHORT))
        owner = selection_owner("CLIPBOARD")
        program.signal(signal.SIGTERM)
        copier = Copier(b"copied while the program quits")
        self.addCleanup(copier.stop)
        wait_for(lambda: selection_owner("CLIPBOARD") not in (0, owner), "xclip to take the clipboard")
        self.assertEqual(program.wait_exit(timeout=desktop.START), 0, program.log())
        running = set(guardians()) - before
        ended_at_the_end(self, running)
        self.assertEqual(running, set(), "a keeper serves although another program copied after the program")
        self.assertEqual(read_clipboard(), b"copied while the program quits")

    def start_by_keys(self, name, arguments=(), env=None, program=PROGRAM, **streams):
        """The program started without the accessibility bus, "Pepe " typed into the composer and
        copied by keys alone; gives the process."""
        environment = dict(os.environ, **(env or {}))
        process = subprocess.Popen([program, *arguments], env=environment, **streams)
        self.addCleanup(lambda: process.poll() is None and (process.kill(), process.wait()))

        def window():
            if process.poll() is not None:
                raise AssertionError(f"{name}: the program ended with status {process.returncode}")
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Orlaveta "],
                                   capture_output=True, text=True).stdout.split()
            return found[0] if found else None
        main = wait_for(window, f"{name}: the main window", desktop.START)
        subprocess.run(["xdotool", "windowfocus", "--sync", main], check=True)
        # The composer has the focus at start; seven Tabs on is its copy button.
        subprocess.run(["xdotool", "type", "--delay", "40", "Pepe "], check=True)
        subprocess.run(["xdotool", "key", "--delay", "40", *["Tab"] * 7, "space"], check=True)
        wait_for(lambda: read_clipboard() == b"Pepe ", f"{name}: the copy on the clipboard", desktop.START)
        return process

    def test_the_keeper_holds_none_of_the_program_s_output(self):
        """`out=$(orlaveta 2>&1)` returns when the program has quit, though the keeper serves on."""
        before = set(guardians())
        process = self.start_by_keys("output", stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        process.send_signal(signal.SIGTERM)
        try:
            output, _ = process.communicate(timeout=desktop.WAIT)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program's output was still open {desktop.WAIT} s after SIGTERM "
                                 f"(the program {'ended' if process.poll() is not None else 'runs'}, "
                                 f"keepers: {guardians()})") from None
        self.assertEqual(process.returncode, 0, output)
        running = set(guardians()) - before
        keepers = ended_at_the_end(self, running)
        self.assertEqual(len(running), 1, output)
        self.assertEqual(read_clipboard(), b"Pepe ")
        copier = Copier(b"otro")
        self.addCleanup(copier.stop)
        keepers[running.pop()].wait(desktop.WAIT)

    def test_a_keeper_that_does_not_answer_in_time(self):
        """A keeper that has not taken the clipboard when the program's wait runs out is ended and
        reaped, and the program says so, and quits."""
        # The program finds its keeper beside itself: a copy of it with a keeper that only waits.
        tree = tempfile.mkdtemp(prefix="late-keeper-", dir=OUTPUT)
        self.addCleanup(shutil.rmtree, tree, True)
        program, late = laid_out_as_installed(tree)
        os.makedirs(os.path.dirname(program))
        shutil.copy2(PROGRAM, program)
        os.makedirs(os.path.dirname(late))
        with open(late, "w", encoding="utf-8") as script:
            script.write('#!/bin/sh\necho $$ > "$0.pid"\nexec sleep 60\n')
        os.chmod(late, 0o755)
        process = self.start_by_keys("late", program=program, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        started = time.monotonic()
        process.send_signal(signal.SIGTERM)
        output, _ = process.communicate(timeout=desktop.START)
        print(f"\nSIGTERM to exit with a keeper that never answers: {time.monotonic() - started:.1f} s", flush=True)
        self.assertEqual(process.returncode, 0, output)
        self.assertIn("guardian no ha respondido a tiempo.", output.decode(), output)
        with open(late + ".pid", encoding="utf-8") as pid:
            keeper = int(pid.read())
        self.assertFalse(os.path.exists(f"/proc/{keeper}"), f"the keeper that never answered is left: {output}")

    def test_the_keeper_serves_on_the_program_s_display(self):
        """`-display` with another DISPLAY in the environment: the copy stays on the display the
        program showed on, and the other is left alone."""
        other, _ = desktop_of_its_own(self)
        before = set(guardians())
        process = self.start_by_keys("display", ["-display", os.environ["DISPLAY"]], env={"DISPLAY": other},
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=desktop.START), 0)
        running = set(guardians()) - before
        keepers = ended_at_the_end(self, running)
        self.assertEqual(read_clipboard(), b"Pepe ", f"keepers here: {running}")
        self.assertEqual(selection_owner("CLIPBOARD", other), 0, "the keeper took the other display's clipboard")
        copier = Copier(b"otro")
        self.addCleanup(copier.stop)
        for keeper in keepers.values():
            keeper.wait(desktop.WAIT)

    def check_row(self, manager, how, kind):
        program, copy = self.start_and_copy(f"{manager.name}-{how.name}-{kind.name}".lower(), nick(kind))
        # The MIME target as the program gives it while it runs (Qt 6.4 gives text/plain;charset=utf-8
        # empty), for the keeper to give both.
        self.assertEqual(read_clipboard("text/plain"), copy.encode())
        status, seconds = self.quit(program, how)
        print(f"\n{how.value} to exit, {manager.value}, {kind.value}: {seconds * 1000:.0f} ms", flush=True)
        self.assertEqual(status, 0, program.log())

        running = guardians()
        keepers = ended_at_the_end(self, running)
        if manager is not Manager.XFSETTINGSD:
            self.assertEqual(len(running), 1, f"keepers: {running}; the program's output: {program.log()}")
            keeper = next(iter(running))
            self.assertNotEqual(running[keeper], "Z")
        else:
            self.assertEqual(running, {}, "a keeper started although a clipboard manager took the text over")
            self.assertNotIn(selection_owner("CLIPBOARD"), (0,))
        self.assertEqual(zombie_children(), [], "the program left a process unreaped")
        self.assertEqual(read_clipboard(), copy.encode(), "xclip -o after the program has gone")
        if manager is not Manager.XFSETTINGSD:
            self.assertEqual({target: read_clipboard(target) for target in MIME_TARGETS},
                             {target: copy.encode() for target in MIME_TARGETS})

        before = selection_owner("CLIPBOARD")
        copier = Copier(b"copied by another program")
        self.addCleanup(copier.stop)
        wait_for(lambda: selection_owner("CLIPBOARD") not in (0, before), "xclip to take the clipboard")
        if manager is not Manager.XFSETTINGSD:
            self.assertEqual(keepers[keeper].wait(1), 0)
        self.assertEqual(guardians(), {})
        self.assertEqual(read_clipboard(), b"copied by another program")
        copier.stop()


class Served:
    """A keeper serving: the process its first one left behind (adopted by this subreaper)."""

    def __init__(self, pid):
        self.pid = pid
        self.status = None

    def ended(self):
        """Its exit status once it has ended, else None."""
        if self.status is None:
            self.status = reap(self.pid)
        return self.status

    def wait(self, timeout):
        seen = []
        wait_for(lambda: seen.append(self.ended()) or seen[-1] is not None, f"the keeper {self.pid} to end", timeout)
        return seen[-1]

    def peak_memory(self):
        """Its peak resident set, in bytes."""
        with open(f"/proc/{self.pid}/status") as status:
            line = next(line for line in status if line.startswith("VmHWM:"))
        return int(line.split()[1]) * 1024

    def kill(self):
        if self.ended() is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                self.status = os.waitstatus_to_exitcode(os.waitpid(self.pid, 0)[1])
            except (ProcessLookupError, ChildProcessError):
                pass


def ended_at_the_end(test, pids):
    """{pid: Served} for the keepers found running; at the end of the test each one still running
    (a failed check left it) is killed, so that the next test finds none. One seen to end is not
    signalled: its pid may be another process's by then."""
    keepers = {pid: Served(pid) for pid in pids}
    for keeper in keepers.values():
        test.addCleanup(keeper.kill)
    return keepers


class KeeperTest(unittest.TestCase):
    """guardian alone, started as the program starts it."""

    def hand_over(self, data, window=None, stdout=subprocess.DEVNULL):
        """The keeper started with `data` from the window that owns the clipboard now (an xclip of
        this test's own when none is given); gives its first process, ended."""
        if window is None:
            # xclip's own window, not the last test's keeper's, which may not have let go yet: the
            # owner once it is another than before, or after two seconds the same (the server gives
            # a new client the ids of one gone, so xclip's window may have the old keeper's id).
            previous = selection_owner("CLIPBOARD")
            owner = Copier(b"the program's copy")
            self.addCleanup(owner.stop)
            started = time.monotonic()
            window = wait_for(lambda: owner.running() and (w := selection_owner("CLIPBOARD"))
                              and (w != previous or time.monotonic() - started > 2) and w,
                              "xclip to own the clipboard")
        keeper = subprocess.Popen([GUARDIAN], stdin=subprocess.PIPE, stdout=stdout, stderr=subprocess.PIPE)
        self.addCleanup(lambda: keeper.poll() is None and (keeper.kill(), keeper.wait()))
        keeper.stdin.write(handover(window, data))
        keeper.stdin.close()
        keeper.wait(timeout=desktop.START)
        return keeper

    def start(self, text, **options):
        """A keeper serving `text`."""
        before = set(guardians())
        keeper = self.hand_over(text.encode(), **options)
        self.assertEqual(keeper.returncode, 0, keeper.stderr.read().decode())
        # One new keeper, once the process it forked to get away from its parent has ended (which
        # may take a while under the sanitizers, which check for leaks as it exits).
        new = []

        def one_new():
            new[:] = [set(guardians()) - before]
            return len(new[0]) == 1
        wait_for(one_new, "one new keeper")
        self.assertEqual(len(new[0]), 1, f"keepers: {guardians()}, before: {before}")
        served = Served(new[0].pop())
        self.addCleanup(served.kill)
        return served

    def targets(self):
        return (read_clipboard("TARGETS") or b"").decode().split()

    def test_answers_as_icccm_asks(self):
        offered = ["TARGETS", "MULTIPLE", "TIMESTAMP", "UTF8_STRING", "TEXT", "text/plain", "text/plain;charset=utf-8"]
        cases = [
            # text, the targets offered, what STRING and TEXT give (None: refused)
            ("Pepe ÑANDÚ", offered + ["STRING"], "Pepe ÑANDÚ".encode("latin-1"), "Pepe ÑANDÚ".encode("latin-1")),
            ("Pepe", offered + ["STRING"], b"Pepe", b"Pepe"),
            ("Łukasz ☃", offered, None, "Łukasz ☃".encode()),
            # A control character other than tab and newline is not ICCCM's STRING.
            ("a\x01b", offered, None, b"a\x01b"),
            ("ñ" * MIB, offered + ["STRING"], b"\xf1" * MIB, b"\xf1" * MIB),
            ("€ 😀" * (MIB // 4), offered, None, ("€ 😀" * (MIB // 4)).encode()),
        ]
        for text, targets, string, text_target in cases:
            with self.subTest(text=text[:12], length=len(text)):
                keeper = self.start(text)
                self.assertEqual(self.targets(), targets)
                self.assertEqual(read_clipboard("UTF8_STRING"), text.encode())
                for target in MIME_TARGETS:
                    self.assertEqual(read_clipboard(target), text.encode(), target)
                self.assertEqual(read_clipboard("STRING"), string)
                self.assertEqual(read_clipboard("TEXT"), text_target)
                self.assertIsNone(read_clipboard("image/png"))
                self.assertTrue(int(read_clipboard("TIMESTAMP")) > 0)
                keeper.kill()

    def test_a_newer_keeper_replaces_the_older_and_another_copy_ends_it(self):
        older = self.start("primero")
        newer = self.start("segundo", window=selection_owner("CLIPBOARD"))
        self.assertEqual(older.wait(desktop.WAIT), 0)
        self.assertEqual(read_clipboard(), "segundo".encode())
        copier = Copier(b"otro")
        self.addCleanup(copier.stop)
        self.assertEqual(newer.wait(desktop.WAIT), 0)
        self.assertEqual(read_clipboard(), b"otro")

    def test_takes_nothing_from_a_newer_copy(self):
        """The window it is handed no longer owns the clipboard: someone copied since."""
        first = Copier(b"the program's copy")
        self.addCleanup(first.stop)
        program_window = wait_for(lambda: selection_owner("CLIPBOARD"), "xclip to own the clipboard")
        newer = Copier(b"a newer copy")
        self.addCleanup(newer.stop)
        wait_for(lambda: selection_owner("CLIPBOARD") not in (0, program_window), "the newer copy")
        owner = selection_owner("CLIPBOARD")
        before = set(guardians())
        keeper = self.hand_over(b"Pepe", window=program_window)
        self.assertEqual(keeper.returncode, 3, keeper.stderr.read().decode())
        self.assertEqual(set(guardians()) - before, set())
        self.assertEqual(selection_owner("CLIPBOARD"), owner)
        self.assertEqual(read_clipboard(), b"a newer copy")

    def test_serves_though_the_program_has_gone(self):
        """The program gave up waiting and has gone: the keeper's standard output is a pipe with no
        reader any more, which must not kill it with SIGPIPE once it owns the clipboard."""
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            keeper = self.start("Pepe", stdout=write_end)
        finally:
            os.close(write_end)
        self.assertEqual(read_clipboard(), b"Pepe")
        self.assertIsNone(keeper.ended())

    def test_memory_is_the_text_and_its_latin1_form(self):
        """At most the text, its Latin-1 form and a constant, whatever the size: 32 MiB of UTF-8
        whose Latin-1 form is 16 MiB, against a keeper of one character."""
        small = self.start("ñ")
        self.assertEqual(read_clipboard("STRING"), b"\xf1")
        constant = small.peak_memory()
        small.kill()
        text = "ñ" * (16 * MIB)
        large = self.start(text)
        self.assertEqual(read_clipboard("STRING"), b"\xf1" * (16 * MIB))
        # Room for what xcb and the allocator keep besides (a few pieces of 256 KiB).
        slack = 8 * MIB
        self.assertLessEqual(large.peak_memory(), constant + 48 * MIB + slack,
                             f"peak {large.peak_memory() / MIB:.1f} MiB; with one character {constant / MIB:.1f} MiB")

    def test_a_transfer_under_way_outlives_the_selection_but_not_a_stall(self):
        text = "ñ€" * (MIB // 5)
        for reader_goes_on in (True, False):
            with self.subTest("the requestor reads on" if reader_goes_on else "the requestor stalls"):
                keeper = self.start(text)
                requestor = Requestor()
                self.addCleanup(requestor.close)
                requestor.start_incr("UTF8_STRING")
                received = [requestor.piece()]
                owner = selection_owner("CLIPBOARD")
                copier = Copier(b"otro")
                self.addCleanup(copier.stop)
                wait_for(lambda: selection_owner("CLIPBOARD") not in (0, owner), "xclip to take the clipboard")
                if reader_goes_on:
                    self.assertIsNone(keeper.ended(), "the keeper left a transfer half done")
                    while received[-1]:
                        try:
                            received.append(requestor.piece())
                        except AssertionError as error:
                            state = "runs" if keeper.ended() is None else "ended"
                            raise AssertionError(f"{error}; the keeper {state}; {sum(map(len, received))} bytes "
                                                 "read") from None
                    self.assertEqual(b"".join(received), text.encode())
                    self.assertEqual(keeper.wait(30), 0)
                else:
                    # The stalled requestor's window keeps changing, so that events keep coming to
                    # the keeper: the transfer has a deadline of its own all the same (the wait
                    # only tells a hang from a slow machine).
                    started = time.monotonic()
                    while keeper.ended() is None and time.monotonic() - started < 30:
                        requestor.touch()
                        time.sleep(0.2)
                    self.assertIsNotNone(keeper.ended(),
                                         f"the keeper still waits for a stalled requestor after "
                                         f"{time.monotonic() - started:.1f} s of other events")
                copier.stop()

    def test_forgets_a_transfer_to_a_window_gone(self):
        """A requestor that asks for a large text and is gone before it is answered: once another
        program copies, the keeper ends at once, not at the transfer's deadline of 5 s."""
        keeper = self.start("ñ" * MIB)
        connection = xdisplay.Display()
        self.addCleanup(connection.close)
        window = connection.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        window.convert_selection(connection.intern_atom("CLIPBOARD"), connection.intern_atom("UTF8_STRING"),
                                 connection.intern_atom("_PRUEBA"), X.CurrentTime)
        window.destroy()
        connection.sync()
        owner = selection_owner("CLIPBOARD")
        copier = Copier(b"otro")
        self.addCleanup(copier.stop)
        wait_for(lambda: selection_owner("CLIPBOARD") not in (0, owner), "xclip to take the clipboard")
        copied = time.monotonic()
        self.assertEqual(keeper.wait(desktop.WAIT), 0)
        self.assertLess(time.monotonic() - copied, 2.5, "the keeper waited for a window that is gone")

    def request(self, target, property_name="_PRUEBA", when=X.CurrentTime, pairs=None):
        """Asks for `target` from a window of its own (with the MULTIPLE pairs given); gives the
        connection, the window and the property the answer named (X.NONE for a refusal)."""
        connection = xdisplay.Display()
        self.addCleanup(connection.close)
        window = connection.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        prop = connection.intern_atom(property_name)
        if pairs is not None:
            window.change_property(prop, connection.intern_atom("ATOM_PAIR"), 32, pairs)
        window.convert_selection(connection.intern_atom("CLIPBOARD"), connection.intern_atom(target), prop, when)
        connection.flush()

        def answer():
            while connection.pending_events():
                received = connection.next_event()
                if received.type == X.SelectionNotify:
                    return received
            return None
        return connection, window, wait_for(answer, f"the answer for {target}").property

    def test_refuses_requests_from_before_it_owned_the_clipboard(self):
        """The server's 32-bit millisecond clock wraps after 49.7 days: "before" is a difference."""
        keeper = self.start("Pepe")
        since = int(read_clipboard("TIMESTAMP"))
        for offset, answered in [(0, True), (1000, True), (-1000, False), ((1 << 31) - 1000, True),
                                 ((1 << 31) + 1000, False)]:
            with self.subTest(offset=offset):
                connection, _, prop = self.request("UTF8_STRING", when=(since + offset) % (1 << 32))
                self.assertEqual(prop != X.NONE, answered, f"since {since}")
        self.assertIsNone(keeper.ended())

    def test_answers_multiple_with_many_pairs(self):
        """MULTIPLE with more pairs than 512: every one answered, none cut."""
        self.start("Pepe")
        connection = xdisplay.Display()
        self.addCleanup(connection.close)
        utf8 = connection.intern_atom("UTF8_STRING")
        properties = [connection.intern_atom(f"_PRUEBA_{i}") for i in range(600)]
        pairs = [atom for prop in properties for atom in (utf8, prop)]
        connection, window, prop = self.request("MULTIPLE", "_PRUEBA_PARES", pairs=pairs)
        self.assertNotEqual(prop, X.NONE)
        answered = window.get_full_property(prop, connection.intern_atom("ATOM_PAIR")).value
        self.assertEqual(list(answered), pairs)
        for property_atom in (properties[0], properties[511], properties[512], properties[-1]):
            self.assertEqual(window.get_full_property(property_atom, X.AnyPropertyType).value, b"Pepe")

    def test_a_selection_clear_sent_by_a_client_changes_nothing(self):
        keeper = self.start("Pepe")
        connection = xdisplay.Display()
        self.addCleanup(connection.close)
        owner = connection.create_resource_object("window", selection_owner("CLIPBOARD"))
        owner.send_event(xevent.SelectionClear(time=X.CurrentTime, window=owner,
                                               atom=connection.intern_atom("CLIPBOARD")))
        connection.sync()
        self.assertEqual(read_clipboard(), b"Pepe")
        self.assertIsNone(keeper.ended())

    def test_ends_with_the_display(self):
        # A display of its own that then goes away.
        display, stop_display = desktop_of_its_own(self)
        environment = dict(os.environ, DISPLAY=display)
        owner = Copier(b"antes", env=environment)
        self.addCleanup(owner.stop)
        window = wait_for(lambda: owner.running() and selection_owner("CLIPBOARD", display),
                          "xclip to own the clipboard")
        before = set(guardians(display))
        keeper = subprocess.Popen([GUARDIAN], env=environment, stdin=subprocess.PIPE)
        self.addCleanup(lambda: keeper.poll() is None and (keeper.kill(), keeper.wait()))
        keeper.stdin.write(handover(window, b"Pepe"))
        keeper.stdin.close()
        self.assertEqual(keeper.wait(timeout=desktop.START), 0)
        served = set(guardians(display)) - before
        self.assertEqual(len(served), 1)
        served = Served(served.pop())
        self.addCleanup(served.kill)
        stop_display()
        self.assertEqual(served.wait(desktop.WAIT), 0)

    def test_refuses_what_the_program_does_not_send(self):
        primary, secondary = pty.openpty()
        self.addCleanup(os.close, primary)
        self.addCleanup(os.close, secondary)
        window = selection_owner("CLIPBOARD")
        cases = [
            ("a terminal", [GUARDIAN], {"stdin": secondary}),
            ("an argument", [GUARDIAN, "--help"], {"input": handover(window, b"Pepe")}),
            ("no header", [GUARDIAN], {"input": b"Pepe"}),
            ("no window", [GUARDIAN], {"input": b"orlaveta-guardian 1 4\nPepe"}),
            ("a text cut short", [GUARDIAN], {"input": b"orlaveta-guardian 1 %d 10\nPepe" % window}),
            ("a text too long", [GUARDIAN], {"input": b"orlaveta-guardian 1 %d 2\nPepe" % window}),
            ("no text", [GUARDIAN], {"input": b"orlaveta-guardian 1 %d 0\n" % window}),
            ("not UTF-8", [GUARDIAN], {"input": b"orlaveta-guardian 1 %d 4\nP\xe9pe" % window}),
        ]
        owner = selection_owner("CLIPBOARD")
        for what, command, streams in cases:
            with self.subTest(what):
                result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10,
                                        **streams)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("no se usa a mano", result.stderr.decode())
                self.assertEqual(result.stdout, b"")
                self.assertEqual(selection_owner("CLIPBOARD"), owner)

    def test_refuses_an_endless_input_at_once(self):
        """Run by hand with an input that never ends: the header first, and no more than it says."""
        window = selection_owner("CLIPBOARD")
        cases = [
            ("a length over 1 GiB", b"orlaveta-guardian 1 %d %d\n" % (window, (1 << 30) + 1)),
            ("a header without end", b"orlaveta-guardian 1 " + b"9" * 4096),
            ("more than the length", b"orlaveta-guardian 1 %d 4\n" % window + b"x" * MIB),
        ]
        for what, data in cases:
            with self.subTest(what):
                keeper = subprocess.Popen([GUARDIAN], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                          stderr=subprocess.PIPE)
                self.addCleanup(lambda k=keeper: k.poll() is None and (k.kill(), k.wait()))
                try:
                    keeper.stdin.write(data)
                    keeper.stdin.flush()
                except BrokenPipeError:
                    pass
                # The input stays open, as an endless one would.
                try:
                    status = keeper.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    raise AssertionError(f"{what}: the keeper still reads after 10 s") from None
                self.assertEqual(status, 2, keeper.stderr.read())
                keeper.stdin.close()


def descendant(pid, path):
    """The process below `pid` that runs the program at `path`, once there is one."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            if os.path.realpath(cmdline.read().split(b"\0")[0]) == os.path.realpath(path).encode():
                return pid
        with open(f"/proc/{pid}/task/{pid}/children") as children:
            below = [int(child) for child in children.read().split()]
    except OSError:
        return None
    return next(filter(None, (descendant(child, path) for child in below)), None)


class SwayTest(unittest.TestCase):
    """sway keeps nothing of a client that has gone. Natively on Wayland the keeper serves the
    copy through wlroots' data-control protocol; as an X client through Xwayland, wlroots' X11
    window manager answers SAVE_TARGETS as a success and takes nothing, so the X11 keeper serves it,
    to Wayland clients through sway's own bridge."""

    TEXT = "Ñandú ☃ Łódź"

    def test_natively_on_wayland(self):
        self.check_row("wayland")

    def test_through_xwayland(self):
        self.check_row("xcb")

    @staticmethod
    def copy_for(session, environment):
        """The program and its keeper copied into the session's folder, and the sanitizers' and
        fontconfig's files that `environment` names, which it then names there."""
        tree = os.path.join(session.work, "orlaveta")
        program, keeper = laid_out_as_installed(tree)
        for source, copy in ((PROGRAM, program), (GUARDIAN, keeper)):
            os.makedirs(os.path.dirname(copy), mode=0o755, exist_ok=True)
            shutil.copy2(source, copy)
            os.chmod(copy, 0o755)
        if "FONTCONFIG_FILE" in environment:
            environment["FONTCONFIG_FILE"] = shutil.copy2(environment["FONTCONFIG_FILE"], tree)
        for variable in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            options = environment.get(variable, "").split(":")
            for index, option in enumerate(options):
                if option.startswith("suppressions="):
                    options[index] = "suppressions=" + shutil.copy2(option.split("=", 1)[1], tree)
            if variable in environment:
                environment[variable] = ":".join(options)
        for root, _, files in os.walk(tree):
            os.chmod(root, 0o755)
            for name in files:
                os.chmod(os.path.join(root, name), os.stat(os.path.join(root, name)).st_mode | 0o444)
        return program, keeper

    def check_row(self, platform):
        session = compositor.Sway(f"sway-{platform}")
        self.addCleanup(session.stop)
        # As the session's user, as sway starts programs.
        environment = {"PATH": os.environ["PATH"], "HOME": session.home, "LANG": "C.UTF-8", **session.env,
                       "QT_QPA_PLATFORM": platform}
        # The sanitizers' options, and the fonts the tests choose.
        for variable in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "FONTCONFIG_FILE"):
            if variable in os.environ:
                environment[variable] = os.environ[variable]
        if platform == "wayland":
            environment.pop("DISPLAY")
            # Under the sanitizers, the Wayland platform's suppressions, as e2e.wayland has them
            # (tests/e2e/CMakeLists.txt says why); nothing without them.
            environment["LSAN_OPTIONS"] = (f"suppressions={os.path.join(HERE, '..', 'sanitizers', 'lsan-wayland.supp')}"
                                           ":fast_unwind_on_malloc=0:malloc_context_size=64")
        # The session's user may not reach the build tree (a checkout in a private folder, say): it
        # runs a copy of the program and its keeper, laid out as installed, from the session's own
        # folder, with the files they read.
        program, keeper_path = self.copy_for(session, environment)
        log_path = os.path.join(OUTPUT, f"sway-{platform}-program.log")
        # With a session bus of its own, as a desktop session has. Natively on Wayland the whole run
        # is traced, as the strace session traces the X11 one (not under the sanitizers:
        # LeakSanitizer cannot run under strace).
        trace = os.path.join(session.work, "trace")
        command = session.as_user(["dbus-run-session", "--", program])
        traced = platform == "wayland" and "ASAN_OPTIONS" not in os.environ
        if traced:
            command = ["strace", "-f", "-qq", "-o", trace, "-e", "trace=" + strace_session.TRACED, *command]
        with open(log_path, "wb") as log:
            started = subprocess.Popen(command, env=environment, stdout=log, stderr=subprocess.STDOUT)
        self.addCleanup(lambda: started.poll() is None and (started.kill(), started.wait()))
        self.addCleanup(desktop.watch(f"the program on sway ({platform})", log_path, started))
        pid = wait_for(lambda: descendant(started.pid, program), "the program to start")

        wayland = dict(os.environ, XDG_RUNTIME_DIR=session.runtime, WAYLAND_DISPLAY=session.env["WAYLAND_DISPLAY"])

        def paste(*arguments):
            status, text = session.wayland("wl-paste", "--no-newline", *arguments)
            return text if status == 0 else None

        def focused():
            if started.poll() is not None:
                raise AssertionError(f"the program ended with status {started.returncode}")
            return any(node.get("focused") for node in session.nodes(pid))
        session.wait(focused, "the main window to have sway's focus")
        # The text comes from another client (wl-copy), pasted into the composer (which has the
        # focus at start) and copied from there: the program owns the clipboard once wl-copy has
        # lost it. The keys a program gets before it has taken the keyboard are lost, and a
        # sanitizer build takes a while: the keys go again until the copy has come through. Each
        # wtype is a new virtual keyboard, whose first key a program loses: a Shift first.
        source = subprocess.Popen(["wl-copy", "--foreground", self.TEXT], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, env=wayland)
        self.addCleanup(lambda: source.poll() is None and (source.terminate(), source.wait()))
        session.wait(lambda: paste() == self.TEXT.encode(), "wl-copy's text on the clipboard", desktop.WAIT)
        ctrl = lambda key: ["-M", "ctrl", "-k", key, "-m", "ctrl"]  # noqa: E731

        last = [0.0]

        def copied():
            # One round a second at most, so that a slow program is not flooded with copies.
            if time.monotonic() - last[0] > 1:
                session.wayland("wtype", "-k", "Shift_L", *ctrl("a"), *ctrl("v"), *ctrl("a"), *ctrl("c"))
                last[0] = time.monotonic()
            return source.poll() is not None and paste() == self.TEXT.encode()
        session.wait(copied, "the program's copy of the text", desktop.START)

        before = set(guardians(user=session.user.pw_uid, path=keeper_path))
        os.kill(pid, signal.SIGTERM)
        # dbus-run-session ends with the program's status; strace lives on as long as the keeper it
        # traces.
        if traced:
            wait_for(lambda: not os.path.exists(f"/proc/{pid}"), "the program to end under strace", desktop.START)
        else:
            self.assertEqual(started.wait(timeout=desktop.START), 0)
        running = set(guardians(user=session.user.pw_uid, path=keeper_path)) - before
        keepers = ended_at_the_end(self, running)
        self.assertEqual(len(running), 1, f"keepers: {running}")
        keeper = keepers[running.pop()]
        self.assertEqual(zombie_children(), [], "the program left a process unreaped")
        self.assertEqual(paste(), self.TEXT.encode(), "wl-paste after the program has gone")
        if platform == "wayland":
            for target in ("text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "TEXT", "STRING"):
                self.assertEqual(paste("--type", target), self.TEXT.encode(), target)
        else:
            xclip = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, timeout=30,
                                   env=dict(os.environ, DISPLAY=session.env["DISPLAY"]))
            self.assertEqual(xclip.stdout, self.TEXT.encode(), "xclip -o after the program has gone")

        copier = subprocess.Popen(["wl-copy", "--foreground", "otro"], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, env=wayland)
        self.addCleanup(lambda: copier.poll() is None and (copier.terminate(), copier.wait()))
        self.assertEqual(keeper.wait(desktop.WAIT), 0)
        self.assertEqual(guardians(user=session.user.pw_uid, path=keeper_path), {})
        self.assertEqual(paste(), b"otro")
        if traced:
            self.assertEqual(started.wait(timeout=desktop.WAIT), 0, "the program's status under strace")
            socket = re.escape(os.path.join(session.runtime, session.env["WAYLAND_DISPLAY"]))
            keepers, faults = strace_session.keeper_faults(trace, session.home, socket)
            self.assertEqual((keepers, faults), (1, []))


if __name__ == "__main__":
    unittest.main()
