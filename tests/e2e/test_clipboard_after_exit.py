"""The copied nick after the program has gone. On X11 the clipboard is the program's own until it
exits. A clipboard manager (the freedesktop CLIPBOARD_MANAGER protocol, here xfsettingsd) takes the
text over when the program quits; without one, or with one that does not answer, the program
hands the text to its keeper,
portapapeles, which serves it until another program copies something. Either way the program
itself quits at once with status 0, by "Salir", by the window's close button or by SIGTERM and
SIGINT.

The keeper is also tested alone: what it answers (ICCCM targets, INCR for large texts), that a
newer one replaces it, that it ends with the display, and that it refuses to be run by hand."""

import ctypes
import enum
import itertools
import os
import pty
import signal
import subprocess
import sys
import time
import unittest

import pyatspi
from gi.repository import GLib

import desktop
from desktop import OUTPUT, PROGRAM, Program, has_state, text_of, wait_for

# Where the build and the package put the keeper beside the program.
KEEPER = os.path.normpath(os.path.join(os.path.dirname(PROGRAM), "..", "libexec", "orlaveta", "portapapeles"))
# Longer than the largest property one core X request can write (256 KiB): served in pieces (INCR).
MIB = 1 << 20
PR_SET_CHILD_SUBREAPER = 36


def selection_owner(name):
    """The X window that owns a selection, 0 for none (Xlib, as xclip has no way to ask)."""
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XGetSelectionOwner.restype = ctypes.c_ulong
    xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    assert display, "no X display"
    try:
        return xlib.XGetSelectionOwner(display, xlib.XInternAtom(display, name.encode(), 0))
    finally:
        xlib.XCloseDisplay(display)


def read_clipboard(target=None):
    """What `xclip -o -selection clipboard` prints (with `-t target`), as bytes; None when it fails."""
    command = ["xclip", "-o", "-selection", "clipboard"] + (["-t", target] if target else [])
    result = subprocess.run(command, capture_output=True, timeout=30)
    return result.stdout if result.returncode == 0 else None


def keepers():
    """{pid: state} of the keepers running on this suite's display (others run beside it)."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.path.realpath(f"/proc/{entry}/exe") != KEEPER:
                continue
            with open(f"/proc/{entry}/environ", "rb") as environ:
                if f"DISPLAY={os.environ['DISPLAY']}".encode() not in environ.read().split(b"\0"):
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

    def __init__(self, text):
        self.process = subprocess.Popen(["xclip", "-quiet", "-i", "-selection", "clipboard"],
                                        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.process.stdin.write(text)
        self.process.stdin.close()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=desktop.WAIT)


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


# The silent manager: owns the selection, then reads no event ever.
SILENT_MANAGER = r"""
import ctypes, time
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 \
    + [ctypes.c_ulong] * 2
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
x.XFlush.argtypes = [ctypes.c_void_p]
display = x.XOpenDisplay(None)
window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
x.XSetSelectionOwner(display, x.XInternAtom(display, b"CLIPBOARD_MANAGER", 0), window, 0)
x.XFlush(display)
time.sleep(3600)
"""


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


class ClipboardAfterExitTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The keeper leaves the program's process tree at once; as a subreaper this process
        # adopts it, and sees how it ends and that nothing is left unreaped.
        libc = ctypes.CDLL(None, use_errno=True)
        assert libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0, os.strerror(ctypes.get_errno())

    def start_manager(self, kind):
        self.assertEqual(selection_owner("CLIPBOARD_MANAGER"), 0, "a clipboard manager runs already")
        log_path = os.path.join(OUTPUT, f"{kind.name.lower()}-{self._testMethodName}.log")
        log = open(log_path, "ab")
        command = ["xfsettingsd", "--replace"] if kind is Manager.XFSETTINGSD else [sys.executable, "-c", SILENT_MANAGER]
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
        for manager in Manager:
            stop_manager = self.start_manager(manager) if manager is not Manager.ABSENT else None
            try:
                for how, kind in itertools.product(Quit, Text):
                    with self.subTest(manager=manager.value, quit=how.value, text=kind.value):
                        self.check_row(manager, how, kind)
            finally:
                if stop_manager:
                    stop_manager()

    @staticmethod
    def end_keeper(pid):
        """A keeper that a failed row left behind, so that the next row finds none."""
        if reap(pid) is None:
            try:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass

    def check_row(self, manager, how, kind):
        program, copy = self.start_and_copy(f"{manager.name}-{how.name}-{kind.name}".lower(), nick(kind))
        status, seconds = self.quit(program, how)
        print(f"\n{how.value} to exit, {manager.value}, {kind.value}: {seconds * 1000:.0f} ms", flush=True)
        self.assertEqual(status, 0, program.log())

        running = keepers()
        for pid in running:
            self.addCleanup(self.end_keeper, pid)
        if manager is not Manager.XFSETTINGSD:
            self.assertEqual(len(running), 1, f"keepers: {running}; the program's output: {program.log()}")
            keeper = next(iter(running))
            self.assertNotEqual(running[keeper], "Z")
        else:
            self.assertEqual(running, {}, "a keeper started although a clipboard manager took the text over")
            self.assertNotIn(selection_owner("CLIPBOARD"), (0,))
        self.assertEqual(zombie_children(), [], "the program left a process unreaped")
        self.assertEqual(read_clipboard(), copy.encode(), "xclip -o after the program has gone")

        before = selection_owner("CLIPBOARD")
        copier = Copier(b"copied by another program")
        self.addCleanup(copier.stop)
        wait_for(lambda: selection_owner("CLIPBOARD") not in (0, before), "xclip to take the clipboard")
        if manager is not Manager.XFSETTINGSD:
            seen = []
            wait_for(lambda: seen.append(reap(keeper)) or seen[-1] is not None,
                     f"the keeper {keeper} to end after another program copied (last seen: {keepers()})", 1)
            self.assertEqual(seen[-1], 0)
        self.assertEqual(keepers(), {})
        self.assertEqual(read_clipboard(), b"copied by another program")
        copier.stop()


class KeeperTest(unittest.TestCase):
    """portapapeles alone, started as the program starts it."""

    def start(self, text):
        data = text.encode()
        keeper = subprocess.Popen([KEEPER], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: keeper.poll() is None and (keeper.kill(), keeper.wait()))
        keeper.stdin.write(b"orlaveta-portapapeles 1 %d\n" % len(data) + data)
        keeper.stdin.close()
        # One byte once it owns the clipboard.
        self.assertEqual(keeper.stdout.read(1), b"1", keeper.stderr.read().decode() if keeper.poll() else "")
        return keeper

    def targets(self):
        return (read_clipboard("TARGETS") or b"").decode().split()

    def test_answers_as_icccm_asks(self):
        cases = [
            # text, the targets offered, what STRING and TEXT give (None: refused)
            ("Pepe ÑANDÚ", ["TARGETS", "MULTIPLE", "TIMESTAMP", "UTF8_STRING", "TEXT", "STRING"],
             "Pepe ÑANDÚ".encode("latin-1"), "Pepe ÑANDÚ".encode("latin-1")),
            ("Łukasz ☃", ["TARGETS", "MULTIPLE", "TIMESTAMP", "UTF8_STRING", "TEXT"], None, "Łukasz ☃".encode()),
            # A control character other than tab and newline is not ICCCM's STRING.
            ("a\x01b", ["TARGETS", "MULTIPLE", "TIMESTAMP", "UTF8_STRING", "TEXT"], None, b"a\x01b"),
            ("ñ" * MIB, ["TARGETS", "MULTIPLE", "TIMESTAMP", "UTF8_STRING", "TEXT", "STRING"],
             b"\xf1" * MIB, b"\xf1" * MIB),
            ("€ 😀" * (MIB // 4), ["TARGETS", "MULTIPLE", "TIMESTAMP", "UTF8_STRING", "TEXT"], None,
             ("€ 😀" * (MIB // 4)).encode()),
        ]
        for text, targets, string, text_target in cases:
            with self.subTest(text=text[:12], length=len(text)):
                keeper = self.start(text)
                self.assertEqual(self.targets(), targets)
                self.assertEqual(read_clipboard("UTF8_STRING"), text.encode())
                self.assertEqual(read_clipboard("STRING"), string)
                self.assertEqual(read_clipboard("TEXT"), text_target)
                self.assertIsNone(read_clipboard("image/png"))
                self.assertTrue(int(read_clipboard("TIMESTAMP")) > 0)
                keeper.kill()
                keeper.wait()

    def test_a_newer_keeper_replaces_the_older_and_another_copy_ends_it(self):
        older = self.start("primero")
        newer = self.start("segundo")
        self.assertEqual(older.wait(timeout=desktop.WAIT), 0)
        self.assertEqual(read_clipboard(), "segundo".encode())
        copier = Copier(b"otro")
        self.addCleanup(copier.stop)
        self.assertEqual(newer.wait(timeout=desktop.WAIT), 0)
        self.assertEqual(read_clipboard(), b"otro")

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
                    self.assertIsNone(keeper.poll(), "the keeper left a transfer half done")
                    while received[-1]:
                        try:
                            received.append(requestor.piece())
                        except AssertionError as error:
                            state = "runs" if keeper.poll() is None else f"ended with {keeper.returncode}"
                            raise AssertionError(f"{error}; the keeper {state}; {sum(map(len, received))} bytes "
                                                 f"read; stderr: {keeper.stderr.read1() if keeper.poll() else ''}")
                    self.assertEqual(b"".join(received), text.encode())
                # A requestor that stops reading keeps it only a little while (the wait only tells
                # a hang from a slow machine).
                self.assertEqual(keeper.wait(timeout=30), 0)
                copier.stop()

    def test_ends_with_the_display(self):
        # A display of its own that then goes away.
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp"], pass_fds=[write_end],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: xvfb.poll() is None and (xvfb.kill(), xvfb.wait()))
        os.close(write_end)
        with os.fdopen(read_end) as number:
            display = ":" + number.readline().strip()
        environment = dict(os.environ, DISPLAY=display)
        keeper = subprocess.Popen([KEEPER], env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addCleanup(lambda: keeper.poll() is None and (keeper.kill(), keeper.wait()))
        keeper.stdin.write(b"orlaveta-portapapeles 1 4\nPepe")
        keeper.stdin.close()
        self.assertEqual(keeper.stdout.read(1), b"1")
        xvfb.terminate()
        xvfb.wait(timeout=desktop.WAIT)
        self.assertEqual(keeper.wait(timeout=desktop.WAIT), 0)

    def test_refuses_what_the_program_does_not_send(self):
        primary, secondary = pty.openpty()
        self.addCleanup(os.close, primary)
        self.addCleanup(os.close, secondary)
        cases = [
            ("a terminal", [KEEPER], {"stdin": secondary}),
            ("an argument", [KEEPER, "--help"], {"input": b"orlaveta-portapapeles 1 4\nPepe"}),
            ("no header", [KEEPER], {"input": b"Pepe"}),
            ("a text cut short", [KEEPER], {"input": b"orlaveta-portapapeles 1 10\nPepe"}),
            ("a text too long", [KEEPER], {"input": b"orlaveta-portapapeles 1 2\nPepe"}),
            ("no text", [KEEPER], {"input": b"orlaveta-portapapeles 1 0\n"}),
            ("not UTF-8", [KEEPER], {"input": b"orlaveta-portapapeles 1 4\nP\xe9pe"}),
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


if __name__ == "__main__":
    unittest.main()
