"""The copied nick after the program has gone. On X11 the clipboard is the program's own until it
exits; a clipboard manager (the freedesktop CLIPBOARD_MANAGER protocol, here xfsettingsd) takes
the text over when the program quits normally, by "Salir" or by SIGTERM and SIGINT. Without a
manager the copy dies with the program, and quitting does not wait for anyone."""

import ctypes
import os
import signal
import subprocess
import time
import unittest

import pyatspi

import desktop
from desktop import OUTPUT, Program, clipboard, has_state, text_of, wait_for

# Qt waits this long for a manager that has been asked to take the clipboard over.
QT_HAND_OVER_TIMEOUT = 5.0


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


class ClipboardAfterExitTest(unittest.TestCase):
    def start_manager(self):
        self.assertEqual(selection_owner("CLIPBOARD_MANAGER"), 0, "a clipboard manager runs already")
        log_path = os.path.join(OUTPUT, f"xfsettingsd-{self._testMethodName}.log")
        log = open(log_path, "wb")
        self.addCleanup(log.close)
        manager = subprocess.Popen(["xfsettingsd", "--replace"], stdout=log, stderr=subprocess.STDOUT)

        def stop():
            manager.terminate()
            manager.wait(timeout=desktop.WAIT)
        self.addCleanup(stop)
        self.addCleanup(desktop.watch("xfsettingsd", log_path, manager))
        wait_for(lambda: selection_owner("CLIPBOARD_MANAGER"), "xfsettingsd to manage the clipboard", desktop.START)

    def start_and_copy(self, nick):
        """The program started, `nick` decorated and copied; gives the program and the copy."""
        program = Program(name=f"{self._testMethodName}-{nick.split()[-1]}")
        self.addCleanup(program.kill)
        nick_field = program.control("TxtNick")
        nick_field.queryEditableText().setTextContents(nick)
        wait_for(lambda: text_of(nick_field) == nick, "the nick")
        program.click(program.control("BtnCrearAdorno"))
        preview = program.control("TxtPrevAdorno2")
        copy = wait_for(lambda: text_of(preview), "the decorated nick")
        program.click(program.control("BtnCopiar2"))
        wait_for(lambda: clipboard() == copy, "the copy on the clipboard")
        return program, copy

    def salir(self, program):
        """Chooses Archivo › Salir with the mouse; gives the seconds from the click on "Salir" to
        the end of the process."""
        program.click(program.find("menu item", "Archivo"))
        item = wait_for(lambda: [i for i in program.find_all("menu item", "Salir")
                                 if has_state(i, pyatspi.STATE_SHOWING)], "the Archivo menu")[0]
        started = time.monotonic()
        program.click(item)
        self.assertEqual(program.wait_exit(timeout=QT_HAND_OVER_TIMEOUT * 2), 0, program.log())
        return time.monotonic() - started

    def test_without_a_manager_the_copy_dies_and_salir_is_not_delayed(self):
        program, copy = self.start_and_copy("Sin gestor")
        seconds = self.salir(program)
        print(f"\nSalir to exit without a clipboard manager: {seconds * 1000:.0f} ms")
        # A wait for a manager that is not there would last Qt's whole hand-over timeout.
        self.assertLess(seconds, QT_HAND_OVER_TIMEOUT / 2)
        self.assertIsNone(clipboard())

    def test_with_a_manager_the_copy_outlives_salir(self):
        self.start_manager()
        program, copy = self.start_and_copy("ÑANDÚ con gestor")
        seconds = self.salir(program)
        print(f"\nSalir to exit with xfsettingsd taking the clipboard: {seconds * 1000:.0f} ms")
        self.assertEqual(clipboard(), copy)
        self.assertNotEqual(selection_owner("CLIPBOARD"), 0)

    def test_with_a_manager_the_copy_outlives_sigterm_and_sigint(self):
        self.start_manager()
        for number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal.Signals(number).name):
                program, copy = self.start_and_copy(f"Pepe {signal.Signals(number).name}")
                started = time.monotonic()
                program.signal(number)
                self.assertEqual(program.wait_exit(timeout=QT_HAND_OVER_TIMEOUT * 2), 0, program.log())
                print(f"\n{signal.Signals(number).name} to exit with xfsettingsd: "
                      f"{(time.monotonic() - started) * 1000:.0f} ms")
                self.assertEqual(clipboard(), copy)


if __name__ == "__main__":
    unittest.main()
