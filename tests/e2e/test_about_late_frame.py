"""The About box under a window manager that makes a window's frame known only after the window's
last move (marco_tardio.py, which takes over from the desktop's openbox): closed where it was
shown, it comes back there, not lower and to the right by the frame it was given late."""

import os
import subprocess
import sys
import unittest

import pyatspi

import desktop
from desktop import Program, has_state, key, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))


class LateFrameTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        log_path = os.path.join(desktop.OUTPUT, "marco_tardio.log")
        with open(log_path, "wb") as log:
            manager = subprocess.Popen([sys.executable, os.path.join(HERE, "marco_tardio.py")],
                                       stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)

        def stop():
            forget()
            if manager.poll() is None:
                manager.terminate()
                manager.wait(timeout=desktop.WAIT)
        forget = desktop.watch(f"marco_tardio (pid {manager.pid})", log_path, manager)
        cls.addClassCleanup(stop)

        def ready():
            with open(log_path, encoding="utf-8", errors="replace") as output:
                return "ready" in output.read()
        wait_for(lambda: manager.poll() is None and ready(), "marco_tardio to manage the screen")

    def setUp(self):
        self.program = Program(name=self.id().rsplit(".", 1)[-1])
        self.addCleanup(self.program.kill)

    def about_box(self):
        return self.program.top_level("dialog", "Orlaveta")

    def test_shown_again_where_it_was_closed(self):
        program = self.program
        first = None
        for showing in ("first", "second", "third"):
            key("alt+y")
            wait_for(lambda: [i for i in program.find_all("menu item", "Acerca de...")
                              if has_state(i, pyatspi.STATE_SHOWING)], "the Ayuda menu")
            key("a")
            wait_for(self.about_box, "the About box")
            window = wait_for(lambda: program.box_active(), "the About box active on the X server")
            # Where the box's inside is on the screen, as X has it.
            where = desktop.x_geometry(window)[:2]
            if first is None:
                first = where
            self.assertEqual(where, first, f"the box's {showing} showing")
            key("Return")
            wait_for(lambda: self.about_box() is None, "the About box to close")
            wait_for(lambda: has_state(program.frame, pyatspi.STATE_ACTIVE), "the main window active again")


if __name__ == "__main__":
    unittest.main()
