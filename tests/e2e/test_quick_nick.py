"""The quick nick panel driven from outside: a nick typed or set, "Crear adorno" clicked, both
styles, the copy read back by another program, and the warning for a nick that is too short."""

import time
import unittest

import pyatspi

import desktop
from desktop import Program, clipboard, has_state, key, text_of, wait_for

# The glyph style as the character maps of the design give it (every other character stays).
TIPO2 = dict(zip("0123ABCDEFILNOPSUXYacefilnopstuxy", "º¹²³ÂßÇÐ€ƒÍ¦ÑØþ§Û×¥â©èƒï£ñóÞš†û×ÿ", strict=True))
TIPO1 = dict(zip("€ƒ†š£¥¦§©²³¹ºÂÇÍÐÑ×ØÛÞßâèïñóûþÿ", "EftslYLSc2310ACIDNxOUpBaeinouPy", strict=True))


def tipo2(text):
    return "".join(TIPO2.get(c, c) for c in text)


def tipo1(text):
    return "".join(TIPO1.get(c, c) for c in text)


WARNING = "Se requiere como mínimo 2 caracteres en el campo Nick "


class QuickNickTest(unittest.TestCase):
    def setUp(self):
        self.program = Program(name=self.id().rsplit(".", 1)[-1])
        self.addCleanup(self.program.kill)
        self.nick = self.program.control("TxtNick")
        self.preview = self.program.control("TxtPrevAdorno2")

    def click(self, object_name):
        self.assertIsNone(self.program.top_level("alert"), "a message box is open")
        self.program.click(self.program.control(object_name))

    def enter_nick(self, nick):
        if nick.isascii():
            self.click("TxtNick")
            desktop.type_text(nick)
        else:
            self.nick.queryEditableText().setTextContents(nick)
        wait_for(lambda: text_of(self.nick) == nick, f"the nick {nick!r}")

    # How long one press of "Crear adorno" is given to change the preview before the next: long
    # enough that a slow machine's answer never comes after the next press (which would change the
    # preview once more behind the test's back), short enough that a repeated draw costs little.
    PRESS = 5.0

    def create(self):
        """Clicks "Crear adorno" until the preview changes, and gives the new preview. One draw in
        fifty gives the pair of the draw before, and the same text."""
        before = text_of(self.preview)
        for _ in range(5):
            self.click("BtnCrearAdorno")
            try:
                return wait_for(lambda: (now := text_of(self.preview)) != before and now, "a new preview", self.PRESS)
            except AssertionError:
                continue
        self.fail(f"five presses of Crear adorno left {before!r}")

    def test_create_in_both_styles_and_copy(self):
        # (nick, how it gets there): typed key by key, or set whole, as a screen reader can.
        for nick in ("Pepe", "ÑANDÚ 10", "  ", "xy"):
            with self.subTest(nick=nick):
                self.click("BtnBorrar2")
                wait_for(lambda: text_of(self.nick) == "" and text_of(self.preview) == "", "an empty panel")
                if has_state(self.program.control("RadBtnTipo2"), pyatspi.STATE_CHECKED):
                    self.click("RadBtnTipo1")
                self.enter_nick(nick)
                caret = self.nick.queryText().caretOffset

                plain = self.create()
                left, middle, right = plain.partition(f" {nick} ")
                self.assertTrue(left and middle and right, plain)
                self.assertEqual(self.program.focused(), "TxtNick")
                self.assertEqual(self.nick.queryText().caretOffset, caret)
                self.assertIsNone(desktop.selection_of(self.nick))

                self.click("RadBtnTipo2")
                wait_for(lambda: text_of(self.preview) == tipo2(plain), "the preview in Tipo 2")
                self.click("RadBtnTipo1")
                wait_for(lambda: text_of(self.preview) == tipo1(tipo2(plain)), "the preview back in Tipo 1")

                # Created in Tipo 2: the nick in glyphs between glyph ornaments.
                self.click("RadBtnTipo2")
                wait_for(lambda: has_state(self.program.control("RadBtnTipo2"), pyatspi.STATE_CHECKED), "Tipo 2")
                glyphs = self.create()
                self.assertIn(f" {tipo2(nick)} ", glyphs)
                self.assertEqual(tipo2(glyphs), glyphs)

                self.click("BtnCopiar2")
                wait_for(lambda: clipboard() == glyphs, f"{glyphs!r} on the clipboard")
                self.assertEqual(self.program.focused(), "TxtNick")
                self.assertEqual(text_of(self.nick), nick)

    def test_each_press_draws_a_pair(self):
        self.enter_nick("Pepe")
        seen = set()
        for _ in range(6):
            # "Crear adorno" gives the focus back to the nick once the preview holds the new draw:
            # the focus is moved off the nick first, so that its return says the press was handled.
            key("Tab")
            wait_for(lambda: self.program.focused() != "TxtNick", "the focus to leave the nick")
            self.click("BtnCrearAdorno")
            wait_for(lambda: self.program.focused() == "TxtNick", '"Crear adorno" to give the focus back to the nick')
            seen.add(text_of(self.preview))
        # Six draws of one pair among fifty are all the same once in 50**5.
        self.assertGreater(len(seen), 1, seen)

    def test_enter_in_the_nick_does_nothing(self):
        self.enter_nick("Pepe")
        key("Return", "KP_Enter")
        time.sleep(0.3)
        self.assertEqual(text_of(self.nick), "Pepe")
        self.assertEqual(text_of(self.preview), "")
        self.assertIsNone(self.program.top_level("alert"))

    def test_retroceder_and_borrar_todo(self):
        self.enter_nick("Pepe")
        self.nick.queryText().setCaretOffset(2)
        self.click("BtnRetroceder2")
        wait_for(lambda: text_of(self.nick) == "Ppe", "Ppe")
        self.assertEqual(self.program.focused(), "TxtNick")
        self.assertEqual(self.nick.queryText().caretOffset, 1)
        # The caret is where the next key goes.
        desktop.type_text("e")
        wait_for(lambda: text_of(self.nick) == "Pepe", "Pepe again")

        self.create()
        self.click("BtnBorrar2")
        wait_for(lambda: text_of(self.nick) == "" and text_of(self.preview) == "", "an empty panel")
        self.assertEqual(self.program.focused(), "TxtNick")

    def test_too_short_a_nick_is_refused_with_a_warning(self):
        for nick in ("", "P"):
            with self.subTest(nick=nick):
                self.click("BtnBorrar2")
                wait_for(lambda: text_of(self.nick) == "", "an empty nick")
                if nick:
                    self.enter_nick(nick)
                self.click("BtnCrearAdorno")
                alert = wait_for(lambda: self.program.top_level("alert"), "the warning")
                self.assertEqual(alert.name, "Orlaveta")
                # The caption the window manager shows is the bare program name too.
                wait_for(lambda: (box := desktop.active_x_window())
                         and '= "Orlaveta"\n' in desktop.x_property(box, "_NET_WM_NAME"),
                         "the warning active on the X server, titled Orlaveta")
                parts = {(desktop.role(a), a.name) for a, _ in desktop.descendants(alert)}
                self.assertIn(("label", WARNING), parts)
                self.assertIn(("push button", "Aceptar"), parts)
                self.assertIn("image", {r for r, _ in parts})
                self.assertFalse(has_state(self.program.frame, pyatspi.STATE_ACTIVE))

                # The main window takes no input while the box is open.
                self.program.click(self.program.control("BtnBorrar2"))
                time.sleep(0.3)
                self.assertEqual(text_of(self.nick), nick)
                self.assertIsNotNone(self.program.top_level("alert"))

                self.program.click(self.program.find("push button", "Aceptar", root=alert))
                wait_for(lambda: self.program.top_level("alert") is None, "the warning to close")
                wait_for(lambda: self.program.focused() == "TxtNick", "the focus back in the nick")
                self.assertEqual(self.nick.queryText().caretOffset, len(nick))
                self.assertIsNone(desktop.selection_of(self.nick))

    def test_warning_leaves_the_preview_as_it_was(self):
        self.enter_nick("Pepe")
        earlier = self.create()
        self.nick.queryEditableText().setTextContents("P")
        wait_for(lambda: text_of(self.nick) == "P", "the nick P")
        self.click("BtnCrearAdorno")
        alert = wait_for(lambda: self.program.top_level("alert"), "the warning")
        # Return presses the box's one button.
        key("Return")
        wait_for(lambda: self.program.top_level("alert") is None, "the warning to close")
        self.assertEqual(text_of(self.preview), earlier)
        self.assertEqual(self.nick.queryText().caretOffset, 1)
        self.assertTrue(alert)


if __name__ == "__main__":
    unittest.main()
