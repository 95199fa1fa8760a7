"""The composer panel driven from outside: picks from all four lists by real clicks and by keys,
typing, "Retroceder", "Borrar todo", and the copy read back by another program."""

import time
import unittest

import pyatspi

import desktop
import hablado
from desktop import Program, clipboard, has_state, key, text_of, wait_for


LISTS = {"Letras": "ListBox1", "Símbolos": "ListBox2", "Emoticonos": "ListBox3", "Adornos": "ListBox4"}
TAB_STOPS_FROM_PREVIEW = {"ListBox1": 3, "ListBox2": 4, "ListBox3": 5, "ListBox4": 6}


class ComposerTest(unittest.TestCase):
    def setUp(self):
        self.program = Program(name=self.id().rsplit(".", 1)[-1])
        self.addCleanup(self.program.kill)
        self.preview = self.program.control("MemoPrevAdorno1")

    def expect(self, text, caret=None):
        wait_for(lambda: text_of(self.preview) == text, f"{text!r} in the preview")
        wait_for(lambda: self.program.focused() == "MemoPrevAdorno1", "the focus back in the preview")
        self.assertEqual(self.preview.queryText().caretOffset, len(text) if caret is None else caret)

    def selected(self, list_name):
        """The selected entries, as the palette has them."""
        items = self.program.items(list_name)
        return [entry for entry, item in zip(hablado.palette(list_name), items) if has_state(item, pyatspi.STATE_SELECTED)]

    def test_picks_from_all_four_lists_by_clicks_and_keys(self):
        program = self.program
        text = ""
        # Real clicks, the list scrolled with its own wheel where the entry lies below the fold.
        for list_name, entry in (("Letras", "a"), ("Letras", "(3"), ("Letras", "|_|"), ("Símbolos", "æ"),
                                 ("Emoticonos", ":)"), ("Adornos", "«(·´¯`·.·÷×")):
            with self.subTest(click=entry):
                program.click_item(list_name, entry)
                text += entry
                self.expect(text)
                self.assertEqual(self.selected(list_name), [entry])

        # Keys: Tab from the preview into a list (3 to 6 stops on), where an arrow key picks the
        # next entry and Home and End the first and the last; the focus comes back to the preview.
        for list_name, k, index in (("Símbolos", "Down", 1), ("Emoticonos", "Down", 1), ("Emoticonos", "Down", 2),
                                    ("Adornos", "End", -1), ("Letras", "Home", 0)):
            with self.subTest(key=(list_name, k)):
                object_name = LISTS[list_name]
                for _ in range(TAB_STOPS_FROM_PREVIEW[object_name]):
                    program.move_focus("Tab")
                self.assertEqual(program.focused(), object_name)
                key(k)
                entry = hablado.palette(list_name)[index]
                wait_for(lambda: self.selected(list_name) == [entry], f"{entry!r} selected in {list_name}")
                text += entry
                self.expect(text)

        # Typed text goes in at the caret as well.
        desktop.type_text("xy")
        text += "xy"
        self.expect(text)

        program.click(program.control("BtnCopiar1"))
        wait_for(lambda: clipboard() == text, f"{text!r} on the clipboard")
        self.expect(text)
        self.assertIsNone(desktop.selection_of(self.preview))

    def test_pick_at_the_caret_and_over_the_selection(self):
        program = self.program
        for entry in ("a", "(3", "|_|"):
            program.click_item("Letras", entry)
        self.expect("a(3|_|")
        # The caret after "a": the next pick goes in there, and the one after it right behind.
        self.preview.queryText().setCaretOffset(1)
        program.click_item("Letras", "b")
        self.expect("ab(3|_|", caret=2)
        program.click_item("Letras", "c")
        self.expect("abc(3|_|", caret=3)
        # Over a selection the pick replaces it.
        self.preview.queryText().setSelection(0, 0, 3)
        program.click_item("Emoticonos", ":)")
        self.expect(":)(3|_|", caret=2)

    def test_retroceder_and_borrar_todo(self):
        program = self.program
        for entry in ("a", "(3", "|_|"):
            program.click_item("Letras", entry)
        self.expect("a(3|_|")
        self.preview.queryText().setCaretOffset(3)
        program.click(program.control("BtnRetroceder1"))
        self.expect("a(|_|", caret=2)
        # With "abcd" and "bc" selected only the "a" before the selection goes.
        self.preview.queryEditableText().setTextContents("abcd")
        self.preview.queryText().setSelection(0, 1, 3)
        program.click(program.control("BtnRetroceder1"))
        self.expect("bcd", caret=0)
        self.assertIsNone(desktop.selection_of(self.preview))
        program.click(program.control("BtnRetroceder1"))
        self.expect("bcd", caret=0)

        program.click(program.control("BtnBorrar1"))
        self.expect("")
        # The lists keep their picks.
        self.assertEqual(self.selected("Letras"), ["|_|"])
        program.click(program.control("BtnBorrar1"))
        self.expect("")

    def test_return_and_tab_never_go_into_the_preview(self):
        self.program.click(self.preview)
        desktop.type_text("ab")
        wait_for(lambda: text_of(self.preview) == "ab", '"ab" typed into the preview')
        key("Return", "KP_Enter")
        # Nothing to wait for: the keys must change nothing.
        time.sleep(0.3)
        self.assertEqual(text_of(self.preview), "ab")
        self.assertEqual(self.program.move_focus("Tab"), "BtnRetroceder1")
        self.assertEqual(text_of(self.preview), "ab")


if __name__ == "__main__":
    unittest.main()
