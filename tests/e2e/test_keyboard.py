"""Keyboard users and editing, from outside: real X input (xdotool) and what AT-SPI reads back. One
table of (action, expected text, caret and selection): Enter on each button of the main window; a
field's selection through each way of opening a menu or a box, and through another window; undo
and redo after each editing step in both fields."""

import subprocess
import time
import unittest
from typing import NamedTuple

import pyatspi

import desktop
from desktop import Program, caret_of, clipboard, has_state, key, selection_of, text_of, wait_for_value

# The entries of the fields' context menus (Qt's own, in Spanish) and their access keys.
ACCESS_KEYS = {"Deshacer": "d", "Rehacer": "r"}

NICK = "TxtNick"
MEMO = "MemoPrevAdorno1"

# The selections made with the keys after the text is typed: characters 1 to 3 of "Pepe" (0-based
# offsets 1 to 3), forwards and backwards, and the caret after "Pe".
FORWARDS = ("Home", "Right", "shift+Right", "shift+Right")
BACKWARDS = ("End", "Left", "shift+Left", "shift+Left")
AFTER_PE = ("End", "Left", "Left")

# Both fields in use, and a decorated nick in the preview.
BOTH_IN_USE = (("type", MEMO, "ab"), ("type", NICK, "Pepe"), ("click", "BtnCrearAdorno"), ("preview made",))


class Row(NamedTuple):
    name: str
    field: str  # the field set up, and read afterwards
    text: str  # typed into it
    select: tuple  # keys pressed in it then
    actions: tuple  # the steps under test
    expect_text: str
    expect_caret: int
    expect_selection: tuple | None
    before: tuple = ()  # steps before the field is set up
    expect_clipboard: str | None = None  # "preview" for the preview's text
    expect_preview: str | None = None  # "" or "made"


def enter_rows():
    """Enter (Return, keypad Enter) on each push button presses it, as Space does."""
    rows = []
    for k in ("Return", "KP_Enter"):
        for button, field, text, caret, extra in (
                ("BtnRetroceder1", MEMO, "a", 1, {}),
                ("BtnBorrar1", MEMO, "", 0, {}),
                ("BtnCopiar1", MEMO, "ab", 2, {"expect_clipboard": "ab"}),
                ("BtnRetroceder2", NICK, "Pep", 3, {}),
                ("BtnBorrar2", NICK, "", 0, {"expect_preview": ""}),
                ("BtnCrearAdorno", NICK, "Pepe", 4, {"expect_preview": "made"}),
                ("BtnCopiar2", NICK, "Pepe", 4, {"expect_clipboard": "preview"})):
            rows.append(Row(f"{k} on {button}", field, "", (), (("focus", button), ("key", k)), text, caret, None,
                            before=BOTH_IN_USE, **extra))
    return rows


# Each way there and back, as steps: keys, clicks on the menu bar and the menus' entries, the boxes.
VISITS = {
    "Alt+A, Escape, Escape": (("key", "alt+a"), ("menu shown", "Salir"), ("key", "Escape"),
                              ("menu hidden", "Salir"), ("key", "Escape")),
    "Alt+Y, Escape, Escape": (("key", "alt+y"), ("menu shown", "Acerca de..."), ("key", "Escape"),
                              ("menu hidden", "Acerca de..."), ("key", "Escape")),
    "Archivo clicked, Escape, Escape": (("click menu", "Archivo"), ("menu shown", "Salir"), ("key", "Escape"),
                                        ("menu hidden", "Salir"), ("key", "Escape")),
    "Ayuda clicked twice": (("click menu", "Ayuda"), ("menu shown", "Acerca de..."), ("click menu", "Ayuda"),
                            ("menu hidden", "Acerca de...")),
    "About box by Alt+Y, A, closed by Return": (("key", "alt+y"), ("menu shown", "Acerca de..."), ("key", "a"),
                                                ("box", "dialog"), ("key", "Return"), ("box closed", "dialog")),
    "About box by clicks": (("click menu", "Ayuda"), ("menu shown", "Acerca de..."), ("click item", "Acerca de..."),
                            ("box", "dialog"), ("click in box", "dialog", "Aceptar"), ("box closed", "dialog")),
    "About box closed by Alt+F4": (("key", "alt+y"), ("menu shown", "Acerca de..."), ("key", "a"),
                                   ("box", "dialog"), ("key", "alt+F4"), ("box closed", "dialog")),
    "another window, back by Alt+Tab": (("other window",), ("key", "alt+Tab"), ("active",)),
}


def selection_rows():
    rows = []
    for field in (NICK, MEMO):
        for visit, steps in VISITS.items():
            rows.append(Row(f"{field}, characters 1 to 3 selected, {visit}", field, "Pepe", FORWARDS, steps,
                            "Pepe", 3, (1, 3)))
        rows.append(Row(f"{field}, characters 1 to 3 selected backwards, Alt+A, Escape, Escape", field, "Pepe",
                        BACKWARDS, VISITS["Alt+A, Escape, Escape"], "Pepe", 1, (1, 3)))
    # The warning comes from "Crear adorno", which gives the nick the focus with its caret at the
    # end; the composer keeps its selection meanwhile, and has it when Tab brings the focus back.
    rows.append(Row(f"{MEMO}, characters 1 to 3 selected, the warning by a click, closed by Return", MEMO, "Pepe",
                    FORWARDS, (("click", "BtnCrearAdorno"), ("box", "alert"), ("key", "Return"),
                               ("box closed", "alert"), ("focused", NICK), ("tab to", MEMO)), "Pepe", 3, (1, 3)))
    return rows


def undo_rows():
    """Undo and redo after each editing step in each field, by the keys and by the context menu."""
    rows = []
    # The context menu opened by a right click for the undo, by the Menu key for the redo.
    ways = {"keys": (("key", "ctrl+z"),), "context menu": (("context menu", "Deshacer", "right click"),)}
    redo = {"keys": (("key", "ctrl+shift+z"),), "context menu": (("context menu", "Rehacer", "Menu"),)}
    for field, back, clear in ((NICK, "BtnRetroceder2", "BtnBorrar2"), (MEMO, "BtnRetroceder1", "BtnBorrar1")):
        for way in ways:
            rows.append(Row(f"{field}, Retroceder, undo and redo by the {way}", field, "Pepe", AFTER_PE,
                            (("click", back), ("expect", "Ppe", 1, None)) + ways[way]
                            + (("expect", "Pepe", 2, None),) + redo[way], "Ppe", 1, None))
            # The nick gives the whole text back selected, as after Ctrl+A and Delete; the
            # composer with the caret at the end.
            rows.append(Row(f"{field}, Borrar todo, undo and redo by the {way}", field, "Pepe", AFTER_PE,
                            (("click", clear), ("expect", "", 0, None)) + ways[way]
                            + (("expect", "Pepe", 4, (0, 4) if field == NICK else None),) + redo[way], "", 0, None))
    return rows


ROWS = enter_rows() + selection_rows() + undo_rows()


class KeyboardTest(unittest.TestCase):
    def run_row(self, row):
        with Program(name=row.name.replace(" ", "_").replace(",", "").replace("/", "")) as program:
            self.program = program
            self.field = row.field
            for step in row.before:
                self.step(step)
            self.step(("type", row.field, row.text))
            for k in row.select:
                key(k)
            for step in row.actions:
                self.step(step)
            wait_for_value(lambda: self.state(row.field),
                           (row.field, row.expect_text, row.expect_caret, row.expect_selection),
                           "(focus, text, caret, selection)")
            preview = text_of(program.control("TxtPrevAdorno2"))
            if row.expect_preview == "":
                self.assertEqual(preview, "")
            elif row.expect_preview == "made":
                # Made anew: the focus back in the nick (checked above) is "Crear adorno"'s doing. The
                # new pair may be the one drawn before, one time in fifty, so the text may be the same.
                self.assertIn(" Pepe ", preview)
            if row.expect_clipboard is not None:
                wanted = preview if row.expect_clipboard == "preview" else row.expect_clipboard
                wait_for_value(clipboard, wanted, "the clipboard")

    def test_table(self):
        for row in ROWS:
            with self.subTest(row.name):
                self.run_row(row)

    # -- reading and waiting ----------------------------------------------------------------------

    def state(self, field):
        control = self.program.control(field)
        return (self.program.focused(), text_of(control), caret_of(control), selection_of(control))

    def showing(self, role, name):
        return [a for a in self.program.find_all(role, name) if has_state(a, pyatspi.STATE_SHOWING)]

    # -- the steps --------------------------------------------------------------------------------

    def step(self, step):
        program = self.program
        kind, *args = step
        if kind == "type":
            field, text = args
            program.click(program.control(field))
            wait_for_value(program.focused, field, "the focus in the field clicked")
            if text:
                desktop.type_text(text)
                wait_for_value(lambda: text_of(program.control(field)), text, f"{text!r} typed")
        elif kind == "key":
            key(*args)
        elif kind == "click":
            program.click(program.control(args[0]))
        elif kind == "preview made":
            wait_for_value(lambda: bool(text_of(program.control("TxtPrevAdorno2"))), True, "a decorated nick")
        elif kind == "focus" or kind == "tab to":
            # Tab round the window until the control has the focus.
            for _ in range(len(desktop.CONTROLS)):
                if program.focused() == args[0]:
                    break
                program.move_focus("Tab")
            self.assertEqual(program.focused(), args[0])
        elif kind == "focused":
            wait_for_value(program.focused, args[0], "the focus")
        elif kind == "menu shown":
            wait_for_value(lambda: len(self.showing("menu item", args[0])), 1, f"the menu with {args[0]!r}")
        elif kind == "menu hidden":
            wait_for_value(lambda: len(self.showing("menu item", args[0])), 0, f"the menu with {args[0]!r} to close")
        elif kind == "click menu":
            program.click(program.find("menu item", args[0], root=program.frame))
        elif kind == "click item":
            program.click(self.showing("menu item", args[0])[0])
        elif kind == "box":
            wait_for_value(lambda: program.top_level(args[0]) is not None, True, f"the {args[0]}")
            box = program.top_level(args[0])
            button = program.find("push button", "Aceptar", root=box)
            wait_for_value(lambda: has_state(button, pyatspi.STATE_FOCUSED), True, "the focus on Aceptar")
            # Qt focuses the button before the window manager has activated the box: only then do
            # the keys that follow go to the box.
            desktop.wait_for(program.box_active, f"the {args[0]} active on the X server")
        elif kind == "click in box":
            program.click(program.find("push button", args[1], root=program.top_level(args[0])))
        elif kind == "box closed":
            wait_for_value(lambda: program.top_level(args[0]) is None, True, f"the {args[0]} to close")
            wait_for_value(lambda: has_state(program.frame, pyatspi.STATE_ACTIVE), True, "the main window active")
        elif kind == "other window":
            other = Program(name=f"other-{time.monotonic_ns()}")
            self.addCleanup(other.kill)
            wait_for_value(lambda: has_state(program.frame, pyatspi.STATE_ACTIVE), False, "the other window in front")
        elif kind == "active":
            wait_for_value(lambda: has_state(program.frame, pyatspi.STATE_ACTIVE), True, "the main window active")
        elif kind == "expect":
            wait_for_value(lambda: self.state(self.field), (self.field, *args), "(focus, text, caret, selection)")
        elif kind == "context menu":
            # The field's own menu, opened by a right click or by the Menu key (Qt 6.4 does not show
            # it on the accessibility bus: it is seen as a new window of the program); the entry's
            # access key chooses it.
            entry, opener = args
            before = self.windows()
            if opener == "right click":
                self._right_click(self.field)
            else:
                key(opener)
            wait_for_value(lambda: len(self.windows()) > len(before), True, "the context menu to open")
            key(ACCESS_KEYS[entry])
            wait_for_value(lambda: self.windows() == before, True, "the context menu to close")
        else:
            raise AssertionError(f"unknown step {step!r}")

    def _right_click(self, field):
        x, y, width, height = desktop.extents(self.program.control(field))
        desktop.click_at(*self.program.to_screen(x + 6, y + height / 2), button=3)

    def windows(self):
        """The program's windows that are mapped on the X server."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.program.pid)],
                               capture_output=True, text=True, timeout=30).stdout
        return set(found.split())


if __name__ == "__main__":
    unittest.main()
