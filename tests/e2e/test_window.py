"""The main window as the window manager, a screen reader and the keyboard meet it: its title, its
fixed size, every control by role and name, the Tab order, and the ways out."""

import re
import signal
import time
import unittest

import pyatspi

import desktop
import hablado
from desktop import CONTROLS, CUSTOM, QUICK, TITLE, Program, extents, has_state, key


def drag(start, end):
    """A press, a slow drag and a release of the left button, as a hand does it: the window
    manager takes a drag only from motion that comes after the press."""
    desktop.run("xdotool", "mousemove", str(start[0]), str(start[1]))
    time.sleep(0.1)
    desktop.run("xdotool", "mousedown", "1")
    for step in range(1, 7):
        time.sleep(0.05)
        desktop.run("xdotool", "mousemove", str(start[0] + (end[0] - start[0]) * step // 6),
                    str(start[1] + (end[1] - start[1]) * step // 6))
    desktop.run("xdotool", "mouseup", "1")


def size_hints(window):
    hints = desktop.x_property(window, "WM_NORMAL_HINTS")
    sizes = {}
    for kind in ("minimum", "maximum"):
        match = re.search(rf"program specified {kind} size: (\d+) by (\d+)", hints)
        sizes[kind] = tuple(map(int, match.groups())) if match else None
    return sizes


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.program = Program(name=self.id().rsplit(".", 1)[-1])
        self.addCleanup(self.program.kill)

    def test_title_the_window_manager_shows(self):
        window = self.program.window
        self.assertIn(f'_NET_WM_NAME(UTF8_STRING) = "{TITLE}"', desktop.x_property(window, "_NET_WM_NAME"))
        self.assertIn(f'WM_NAME(STRING) = "{TITLE}"', desktop.x_property(window, "WM_NAME"))
        # What openbox draws in the title bar.
        self.assertIn(f'= "{TITLE}"', desktop.x_property(window, "_NET_WM_VISIBLE_NAME"))
        self.assertEqual(self.program.frame.name, TITLE)

    def test_window_manager_refuses_to_maximise_or_resize(self):
        window = self.program.window
        geometry = self.program.native_geometry()
        size = geometry[2:]
        self.assertEqual(size_hints(window), {"minimum": size, "maximum": size})
        allowed = desktop.x_property(window, "_NET_WM_ALLOWED_ACTIONS")
        for action in ("_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"):
            self.assertNotIn(action, allowed)
        for action in ("_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MOVE"):
            self.assertIn(action, allowed)
        # The title-bar buttons asked for: minimise and close, no maximise.
        flags, functions, decorations = desktop.motif_hints(window)
        self.assertEqual(flags & 3, 3)
        self.assertEqual(functions & (desktop.MWM_FUNC_ALL | desktop.MWM_FUNC_MAXIMIZE), 0)
        self.assertEqual(functions & (desktop.MWM_FUNC_MINIMIZE | desktop.MWM_FUNC_CLOSE),
                         desktop.MWM_FUNC_MINIMIZE | desktop.MWM_FUNC_CLOSE)
        self.assertEqual(decorations & (desktop.MWM_DECOR_ALL | desktop.MWM_DECOR_MAXIMIZE), 0)
        self.assertTrue(decorations & desktop.MWM_DECOR_MINIMIZE)

        # What maximises and resizes any other window: a double click on the title bar, a click on
        # the maximise button that openbox draws all the same (the middle one of the three at the
        # right end of its default theme's title bar), a drag of the bottom-right corner, and a
        # request from another program.
        x, y, width, height = geometry
        desktop.run("xdotool", "mousemove", str(x + width // 2), str(y - 8), "click", "--repeat", "2",
                    "--delay", "80", "1")
        desktop.click_at(x + width - 26, y - 10)
        drag((x + width, y + height), (x + width + 120, y + height + 120))
        desktop.run("xdotool", "windowsize", window, str(width + 200), str(height + 200))
        time.sleep(0.5)
        self.assertEqual(self.program.native_geometry()[2:], size)
        self.assertNotIn("MAXIMIZED", desktop.x_property(window, "_NET_WM_STATE"))

    def test_centred_by_its_frame(self):
        # The window manager's frame, title bar included, centred on the screen: the frame is known
        # only once the window is mapped, and the window moves into place then.
        root = desktop.run("xwininfo", "-root")
        screen = [int(line.split(":")[1]) for line in root.splitlines() if line.strip().startswith(("Width", "Height"))]

        def frame():
            extents = desktop.x_property(self.program.window, "_NET_FRAME_EXTENTS").split("=")[1]
            left, right, top, bottom = (int(v) for v in extents.split(","))
            x, y, width, height = self.program.native_geometry()
            return (x - left, y - top, width + left + right, height + top + bottom)
        desktop.wait_for(lambda: (f := frame()) and abs(f[0] + f[2] / 2 - screen[0] / 2) <= 1
                         and abs(f[1] + f[3] / 2 - screen[1] / 2) <= 1 and f[1] > 0,
                         f"the frame centred on the screen {screen}")

    def test_every_control_by_role_and_name(self):
        program = self.program
        for object_name, (role, name, panel, _) in CONTROLS.items():
            with self.subTest(object_name):
                control = program.control(object_name)
                self.assertTrue(has_state(control, pyatspi.STATE_SHOWING))
        # The client area under the menu bar.
        self.assertEqual(extents(program.client_area)[2:], desktop.CLIENT_AREA)

        # Buttons by caption, their tooltip as description.
        hints = {
            "BtnRetroceder1": "Eliminar caracter de la posición actual",
            "BtnBorrar1": "Borrar todo el adorno",
            "BtnCopiar1": "Copiar el nick adornado al portapapeles",
            "BtnRetroceder2": "Eliminar caracter de la posición actual",
            "BtnBorrar2": "Borrar todo el nick",
            "BtnCrearAdorno": "Crear adorno",
            "BtnCopiar2": "Copiar el nick adornado al portapapeles",
        }
        for object_name, hint in hints.items():
            with self.subTest(object_name):
                self.assertEqual(program.control(object_name).description, hint)

        # The nick field by its label. The two previews, both under "Previsualización del adorno:",
        # by their names, which say the panel: a label of theirs would be read in their place.
        for field, label in (("MemoPrevAdorno1", None), ("TxtNick", "Label2"), ("TxtPrevAdorno2", None)):
            with self.subTest(field):
                labels = [target for relation in program.control(field).getRelationSet()
                          if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                          for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
                labels = [target for target in labels if desktop.role(target) == "label"]
                self.assertEqual(labels, [program.control(label)] if label else [])
        self.assertTrue(has_state(program.control("TxtNick"), pyatspi.STATE_EDITABLE))
        self.assertTrue(has_state(program.control("MemoPrevAdorno1"), pyatspi.STATE_MULTI_LINE))
        self.assertTrue(has_state(program.control("TxtPrevAdorno2"), pyatspi.STATE_READ_ONLY))

        # The lists with their entries as list items, in the palettes' order and number.
        palettes = {"Letras": (128, ["a", "ð", "å"]), "Símbolos": (29, None), "Emoticonos": (35, None),
                    "Adornos": (85, ["×÷·.·´¯`·)»", "«(·´¯`·.·÷×"])}
        for name, (count, first) in palettes.items():
            with self.subTest(name):
                items = program.items(name)
                self.assertEqual(len(items), count)
                self.assertEqual({desktop.role(i) for i in items}, {"list item"})
                if first:
                    self.assertEqual([(i.name, i.description) for i in items[: len(first)]],
                                     [(hablado.accessible_name(e), hablado.accessible_description(e)) for e in first])
                self.assertFalse(any(has_state(i, pyatspi.STATE_SELECTED) for i in items))

        # "Tipo 1" is the style at start.
        self.assertTrue(has_state(program.control("RadBtnTipo1"), pyatspi.STATE_CHECKED))
        self.assertFalse(has_state(program.control("RadBtnTipo2"), pyatspi.STATE_CHECKED))

        # The menu and its items.
        bar = program.find("menu bar")
        menus = {m.name: [i.name for i, _ in desktop.descendants(m) if desktop.role(i) == "menu item"]
                 for m in bar if desktop.role(m) == "menu item"}
        self.assertEqual(menus, {"Archivo": ["Salir"], "Ayuda": ["Acerca de..."]})

    # The whole Tab order: the custom nick panel, then the quick nick panel, round again; the style
    # pair is one stop, at the selected style.
    TAB_ORDER = ["MemoPrevAdorno1", "BtnRetroceder1", "BtnBorrar1", "ListBox1", "ListBox2", "ListBox3",
                 "ListBox4", "BtnCopiar1", "TxtNick", "BtnRetroceder2", "BtnBorrar2", "RadBtnTipo1",
                 "TxtPrevAdorno2", "BtnCrearAdorno", "BtnCopiar2"]

    def test_tab_order_round_and_back(self):
        program = self.program
        self.assertEqual(program.focused(), "MemoPrevAdorno1")
        order = self.TAB_ORDER
        for style in ("RadBtnTipo1", "RadBtnTipo2"):
            with self.subTest(style):
                if style == "RadBtnTipo2":
                    program.click(program.control("RadBtnTipo2"))
                    desktop.wait_for(lambda: program.focused() == "RadBtnTipo2", "Tipo 2 focused")
                    # From "Tipo 2" round to the first control, from where the order starts again.
                    for _ in order:
                        if program.move_focus("Tab") == "MemoPrevAdorno1":
                            break
                    order = [style if n == "RadBtnTipo1" else n for n in self.TAB_ORDER]
                forward = [program.move_focus("Tab") for _ in order]
                self.assertEqual(forward, order[1:] + order[:1])
                backward = [program.move_focus("shift+Tab") for _ in order]
                self.assertEqual(backward, list(reversed(order)))
        # Moving through changes nothing.
        self.assertEqual(desktop.text_of(program.control("MemoPrevAdorno1")), "")
        self.assertFalse(any(has_state(i, pyatspi.STATE_SELECTED) for i in program.items("Letras")))

    def test_salir_ends_the_program_with_status_0(self):
        program = self.program
        program.click(program.find("menu item", "Archivo"))
        salir = desktop.wait_for(lambda: [i for i in program.find_all("menu item", "Salir")
                                          if has_state(i, pyatspi.STATE_SHOWING)], "the Archivo menu")[0]
        program.click(salir)
        self.assertEqual(program.wait_exit(), 0)

    def test_salir_by_its_access_keys(self):
        key("alt+a")
        desktop.wait_for(lambda: [i for i in self.program.find_all("menu item", "Salir")
                                  if has_state(i, pyatspi.STATE_SHOWING)], "the Archivo menu")
        key("s")
        self.assertEqual(self.program.wait_exit(), 0)

    def test_close_command_ends_it_like_salir(self):
        # The window manager's close command (Alt+F4 in openbox) sends WM_DELETE_WINDOW. setUp has
        # waited for openbox to make the window active, which it does once it manages the window
        # and has grabbed its keys on it. The window going and the program ending are waited for
        # apart, so that a failure says which of the two did not happen.
        #
        # The key reaches openbox only while the X input focus is on the window, which openbox sets
        # after it marks the window active: that is waited for too. On a new machine openbox has
        # been seen to let a first press through to the program now and then (which rightly takes
        # Alt+F4 for nothing), the window then active and focused: a press that has not closed the
        # window within a few seconds is repeated, as a user would, until the usual limit.
        program = self.program
        desktop.wait_for(lambda: int(desktop.run("xdotool", "getwindowfocus")) == int(program.window, 16),
                         "the X input focus on the main window")
        pressed = []

        def closed():
            if not pressed or time.monotonic() - pressed[-1] > 4:
                key("alt+F4")
                pressed.append(time.monotonic())
            return not program.running() or not program.x_windows_listed()
        try:
            desktop.wait_for(closed, "the main window to close after Alt+F4")
            if len(pressed) > 1:
                print(f"\nAlt+F4 pressed {len(pressed)} times before the window closed", flush=True)
        except AssertionError as gave_up:
            raise AssertionError(f"{gave_up}\nthe active window: {desktop.active_x_window()}, the main window: "
                                 f"{program.window}, the X input focus: {hex(int(desktop.run('xdotool', 'getwindowfocus')))}") from None
        self.assertEqual(program.wait_exit(), 0)

    def test_sigterm_and_sigint_end_it_with_status_0(self):
        for number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal.Signals(number).name):
                program = self.program if number == signal.SIGTERM else Program(name="sigint")
                self.addCleanup(program.kill)
                program.signal(number)
                self.assertEqual(program.wait_exit(), 0, program.log())


if __name__ == "__main__":
    unittest.main()
