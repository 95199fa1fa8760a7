"""The About box opened from the menu by its access keys and by the mouse: its texts, Escape
ignored, the main window deaf while it is open, and the ways it closes."""

import time
import unittest

import pyatspi

import desktop
from desktop import Program, has_state, key, motif_hints, text_of, wait_for

TEXTS = ["Orlaveta", f"Versión {desktop.VERSION}", "by Tolvaque", "Programa gratuito"]

class AboutTest(unittest.TestCase):
    def setUp(self):
        self.program = Program(name=self.id().rsplit(".", 1)[-1])
        self.addCleanup(self.program.kill)

    def about_box(self):
        return self.program.top_level("dialog", "Orlaveta")

    def open_by_keys(self):
        key("alt+y")
        wait_for(lambda: [i for i in self.program.find_all("menu item", "Acerca de...")
                          if has_state(i, pyatspi.STATE_SHOWING)], "the Ayuda menu")
        key("a")
        return self.opened()

    def open_by_mouse(self):
        self.program.click(self.program.find("menu item", "Ayuda"))
        item = wait_for(lambda: [i for i in self.program.find_all("menu item", "Acerca de...")
                                 if has_state(i, pyatspi.STATE_SHOWING)], "the Ayuda menu")[0]
        self.program.click(item)
        return self.opened()

    def opened(self):
        box = wait_for(self.about_box, "the About box")
        labels = [a.name for a, _ in desktop.descendants(box) if desktop.role(a) == "label"]
        self.assertEqual(labels, TEXTS)
        ok = self.program.find("push button", "Aceptar", root=box)
        wait_for(lambda: has_state(ok, pyatspi.STATE_FOCUSED), "the focus on Aceptar")
        self.assertFalse(has_state(self.program.frame, pyatspi.STATE_ACTIVE))
        return box, ok

    def x_window(self, title):
        """The active X window, once the window manager has activated the one titled `title`."""
        return wait_for(lambda: (window := desktop.active_x_window())
                        and f'= "{title}"' in desktop.x_property(window, "_NET_WM_NAME") and window,
                        f"the window {title!r} active on the X server")

    def closed(self):
        wait_for(lambda: self.about_box() is None, "the About box to close")
        wait_for(lambda: has_state(self.program.frame, pyatspi.STATE_ACTIVE), "the main window active again")

    def test_open_by_access_keys_escape_ignored_closed_by_aceptar(self):
        program = self.program
        box, ok = self.open_by_keys()

        window = self.x_window("Orlaveta")
        allowed = desktop.x_property(window, "_NET_WM_ALLOWED_ACTIONS")
        for action in ("MAXIMIZE", "RESIZE"):
            self.assertNotIn(action, allowed)
        self.assertIn("_NET_WM_ACTION_CLOSE", allowed)
        # Its title bar: a close button only, asked for with the Motif hints (openbox offers to
        # minimise any dialog from its window menu all the same).
        flags, functions, decorations = motif_hints(window)
        self.assertEqual(flags & 3, 3)
        self.assertEqual(functions & (desktop.MWM_FUNC_ALL | desktop.MWM_FUNC_MINIMIZE | desktop.MWM_FUNC_MAXIMIZE), 0)
        self.assertTrue(functions & desktop.MWM_FUNC_CLOSE)
        self.assertEqual(decorations & (desktop.MWM_DECOR_ALL | desktop.MWM_DECOR_MINIMIZE | desktop.MWM_DECOR_MAXIMIZE), 0)
        self.assertTrue(decorations & desktop.MWM_DECOR_TITLE)
        # And no icon.
        self.assertIn("not found", desktop.x_property(window, "_NET_WM_ICON"))
        self.assertEqual(self.geometry(window)[2:], (169, 161))

        key("Escape")
        time.sleep(0.4)
        self.assertIsNotNone(self.about_box(), "Escape closed the About box")

        # The main window takes no input meanwhile: a click on an entry inserts nothing.
        program.click(program.items("Letras")[0])
        time.sleep(0.3)
        self.assertEqual(text_of(program.control("MemoPrevAdorno1")), "")

        program.click(ok)
        self.closed()
        self.assertEqual(program.focused(), "MemoPrevAdorno1")

    def test_again_and_again_the_same_texts_where_it_was_left(self):
        program = self.program
        # The focus in the nick field, to see it come back there.
        program.click(program.control("TxtNick"))
        wait_for(lambda: program.focused() == "TxtNick", "the focus in the nick")

        self.open_by_keys()
        window = self.x_window("Orlaveta")
        first = self.geometry(window)
        # Centred on the screen the first time.
        screen = self.geometry("-root")
        self.assertAlmostEqual(first[0] + first[2] / 2, screen[2] / 2, delta=2)
        desktop.run("xdotool", "windowmove", window, "40", "50")
        wait_for(lambda: self.geometry(window)[:2] != first[:2], "the About box moved")
        moved = self.geometry(window)
        key("Return")
        self.closed()
        self.assertEqual(program.focused(), "TxtNick")

        # The mouse way, closed by Space on the button; then once more, closed by the window
        # manager's close command.
        for close in ("space", "alt+F4"):
            with self.subTest(close=close):
                self.open_by_mouse()
                self.assertEqual(self.geometry(self.x_window("Orlaveta"))[:2], moved[:2])
                key(close)
                self.closed()
                self.assertEqual(program.focused(), "TxtNick")
        self.assertTrue(program.running())

    def geometry(self, window):
        """(x, y, width, height) of an X window, or of the screen for "-root"."""
        return desktop.x_geometry(window)


if __name__ == "__main__":
    unittest.main()
