"""What a screen reader gets, read through AT-SPI at each step of a keyboard walk: the About box's
texts as it opens, the previews told apart by name, the news of a preview a button has changed
("Retroceder" and "Borrar todo" in the composer, "Crear adorno" and the style switch), the undo
in the nick field, and each palette entry's characters and spoken text, checked against CLDR
itself. Then Orca, the screen reader, on the same walk: what it says after "Crear adorno" and the
style switch, and what it says and shows in braille as it reviews a palette entry."""

import json
import os
import re
import subprocess
import unittest

import pyatspi
from gi.repository import GLib

import desktop
import hablado
from desktop import Program, has_state, key, text_of, wait_for

ABOUT_TEXTS = ["Orlaveta", "Versión 1.0.4 (Build 2)", "by Tolvaque", "Programa gratuito"]
PREVIEW = "Previsualización del adorno (Nick rápido)"
# Characters a Spanish voice reads wrongly or not at all on their own, with the name a reader must
# get: CLDR's where it has one (checked against CLDR below), the project's own where it has none.
NAMED = {"¡": "exclamación de apertura", "¿": "interrogación de apertura", "?": "interrogación de cierre",
         "§": "signo de sección", "¢": "céntimo", "¤": "moneda desconocida", "¥": "yen", "ð": "eth",
         "ß": "ese zeta", "þ": "thorn", "´": "acento agudo", "¯": "macrón", "¨": "diéresis",
         "ª": "indicador ordinal femenino", "º": "indicador ordinal masculino", "ƒ": "f con gancho"}
FROM_CLDR = set("¡¿?§¢¤¥´¨")


class Listener:
    """The program's accessibility events of some kinds, as they come, each with what its source
    said at that moment: (type, role, name, description, any_data, detail1)."""

    def __init__(self, program, *kinds):
        self.program = program
        self.events = []
        self.kinds = kinds
        for kind in kinds:
            pyatspi.Registry.registerEventListener(self._heard, kind)

    def _heard(self, event):
        try:
            if event.host_application is None or event.host_application.get_process_id() != self.program.pid:
                return
            source = event.source
            self.events.append((event.type, desktop.role(source), source.name, source.description,
                                event.any_data if isinstance(event.any_data, (str, int)) else None,
                                event.detail1))
        except Exception as error:  # an object gone already: kept, so that a failing wait shows it
            self.events.append(("unreadable", str(error), None, None, None, None))

    def pump(self):
        """Hands the events waiting on the bus to _heard."""
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def since(self, start, kind):
        self.pump()
        return [e for e in self.events[start:] if e[0].startswith(kind)]

    def mark(self):
        self.pump()
        return len(self.events)

    def news(self, start):
        """The news the program has told a reader since `start`, as (name, text): an announcement
        of "name: text" where Qt has them (6.8 on), else a notification shown, named as the control
        and with its text as description."""
        if self.program.qt >= (6, 8):
            return [(e[2], e[4][len(e[2]) + 2:] if e[4].startswith(e[2] + ": ") else e[4])
                    for e in self.since(start, "object:announcement")]
        return [(e[2], e[3]) for e in self.since(start, "object:state-changed:showing")
                if e[1] == "notification" and e[5] == 1]

    def close(self):
        for kind in self.kinds:
            pyatspi.Registry.deregisterEventListener(self._heard, kind)


class ScreenReaderTest(unittest.TestCase):
    def setUp(self):
        self.program = Program(name=self.id().rsplit(".", 1)[-1])
        self.addCleanup(self.program.kill)

    def tab_to(self, object_name):
        """Tab until the focus is on the control; gives up after a whole round."""
        for _ in range(len(desktop.CONTROLS)):
            if self.program.focused() == object_name:
                return
            self.program.move_focus("Tab")
        self.fail(f"Tab never reached {object_name}; the focus is on {self.program.focused()}")

    def test_the_about_box_read_in_full_as_it_opens(self):
        program = self.program
        key("alt+y")
        wait_for(lambda: [i for i in program.find_all("menu item", "Acerca de...")
                          if has_state(i, pyatspi.STATE_SHOWING)], "the Ayuda menu")
        key("a")
        box = wait_for(lambda: program.top_level("dialog", "Orlaveta"), "the About box")
        # The four texts, each one a sentence of the box's description.
        self.assertEqual(box.description, ". ".join(ABOUT_TEXTS))
        labels = [a for a, _ in desktop.descendants(box) if desktop.role(a) == "label"]
        self.assertEqual([label.name for label in labels], ABOUT_TEXTS)
        # Each label describes the box: a reader leaves out a box's short labels unless they are
        # related to something, and reads the description only when no label is left over.
        for label in labels:
            with self.subTest(label.name):
                targets = [relation.getTarget(i) for relation in label.getRelationSet()
                           if relation.getRelationType() == pyatspi.RELATION_LABEL_FOR
                           for i in range(relation.getNTargets())]
                self.assertEqual(targets, [box])
        # The button is still read by its own name.
        ok = program.find("push button", "Aceptar", root=box)
        self.assertFalse([relation for relation in ok.getRelationSet()
                          if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY])
        key("Return")
        wait_for(lambda: program.top_level("dialog", "Orlaveta") is None, "the About box to close")

    def test_a_keyboard_walk_hears_every_result(self):
        program = self.program
        listener = Listener(program, "object:state-changed:showing", "object:announcement", "object:text-changed")
        self.addCleanup(listener.close)
        preview = program.control("TxtPrevAdorno2")

        # The previews, by their names, which differ; neither is labelled by a label of its own.
        names = [program.control(p).name for p in ("MemoPrevAdorno1", "TxtPrevAdorno2")]
        self.assertEqual(names, ["Previsualización del adorno (Nick personalizado)", PREVIEW])
        for name in ("MemoPrevAdorno1", "TxtPrevAdorno2"):
            with self.subTest(name):
                labels = [relation.getTarget(i) for relation in program.control(name).getRelationSet()
                          if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                          for i in range(relation.getNTargets())]
                self.assertEqual([desktop.role(label) for label in labels if desktop.role(label) == "label"], [])

        # The composer: "Retroceder" and "Borrar todo" give the focus back to the preview, which
        # readers then do not read out: the preview is news too.
        memo = program.control("MemoPrevAdorno1")
        composer = "Previsualización del adorno (Nick personalizado)"
        self.assertEqual(program.focused(), "MemoPrevAdorno1")
        desktop.type_text("abc")
        wait_for(lambda: text_of(memo) == "abc", "'abc' in the composer")
        for button, left in (("BtnRetroceder1", "ab"), ("BtnBorrar1", "")):
            with self.subTest(button):
                self.tab_to(button)
                start = listener.mark()
                key("space")
                wait_for(lambda: text_of(memo) == left and program.focused() == "MemoPrevAdorno1",
                         f"{left!r} in the composer, the focus back in it")
                news = wait_for(lambda: listener.news(start),
                                f"the news after {button} (heard {listener.events[start:]})")
                self.assertEqual(news, [(composer, left)])

        self.tab_to("TxtNick")
        desktop.type_text("Pep")
        wait_for(lambda: text_of(program.control("TxtNick")) == "Pep", "'Pep' in the nick")

        # Ctrl+Z in the nick is an edit like the typing: its change of text goes out.
        start = listener.mark()
        key("ctrl+z")
        nick_after = wait_for(lambda: (t := text_of(program.control("TxtNick"))) != "Pep" and [t], "the undo")[0]
        changes = wait_for(lambda: [e for e in listener.since(start, "object:text-changed") if e[2] == "Nick"],
                           f"a text change of the nick after Ctrl+Z (heard {listener.events[start:]})")
        deleted = "".join(e[4] for e in changes if e[0].startswith("object:text-changed:delete"))
        inserted = "".join(e[4] for e in changes if e[0].startswith("object:text-changed:insert"))
        self.assertEqual(len("Pep") - len(deleted) + len(inserted), len(nick_after), changes)
        self.assertTrue("Pep".startswith(nick_after), nick_after)
        if nick_after != "Pep":
            desktop.type_text("Pep"[len(nick_after):])
        wait_for(lambda: text_of(program.control("TxtNick")) == "Pep", "'Pep' in the nick again")

        # "Crear adorno", by the keyboard: the focus goes back to the nick, and the new preview is
        # news, named as the preview, with its text.
        self.tab_to("BtnCrearAdorno")
        start = listener.mark()
        key("space")
        made = wait_for(lambda: (t := text_of(preview)) and "Pep" in t and t, "the decorated nick")
        wait_for(lambda: program.focused() == "TxtNick", "the focus back in the nick")
        news = wait_for(lambda: listener.news(start),
                        f"the news after Crear adorno (heard {listener.events[start:]})")
        self.assertEqual(news, [(PREVIEW, made)])
        # And the preview's own change of text, with the preview as its source.
        inserted = wait_for(lambda: [e[4] for e in listener.since(start, "object:text-changed:insert")
                                     if e[2] == PREVIEW], "the preview's text-changed event")
        self.assertEqual("".join(inserted), made)
        self.assertEqual(program.focused(), "TxtNick")

        # The style switch: an arrow key in the pair checks "Tipo 2", the focus stays on the pair,
        # and the preview in the new style is news again.
        self.tab_to("RadBtnTipo1")
        start = listener.mark()
        key("Right")
        styled = wait_for(lambda: (t := text_of(preview)) != made and t, "the preview in the second style")
        news = wait_for(lambda: listener.news(start),
                        f"the news after the style switch (heard {listener.events[start:]})")
        self.assertEqual(news, [(PREVIEW, styled)])
        self.assertEqual(program.focused(), "RadBtnTipo2")

        # Typing in the nick, where the focus is, is no news: readers speak it themselves.
        self.tab_to("TxtNick")
        start = listener.mark()
        desktop.type_text("x")
        # Tab selected the whole nick, and the x took its place.
        wait_for(lambda: text_of(program.control("TxtNick")) == "x", "the x typed")
        wait_for(lambda: [e for e in listener.since(start, "object:text-changed:insert") if e[2] == "Nick"],
                 "the nick's own text-changed event")
        self.assertEqual(listener.news(start), [])
        self.assertEqual([e for e in listener.since(start, "object:state-changed:showing") if e[1] == "notification"], [])

    def test_every_palette_entry_by_its_characters_and_its_spoken_text(self):
        program = self.program
        # Every entry named by its own characters, what a pick inserts and a braille display
        # shows, and described by its spoken text wherever that says more than the name.
        for list_name in hablado.LISTS:
            entries = hablado.palette(list_name)
            items = program.items(list_name)
            with self.subTest(list_name):
                self.assertEqual([(i.name, i.description) for i in items],
                                 [(hablado.accessible_name(e), hablado.accessible_description(e)) for e in entries])
        # The characters a voice got wrong, each by its name wherever it is in an entry.
        everything = [e for list_name in hablado.LISTS for e in hablado.palette(list_name)]
        descriptions = {e: i.description for list_name in hablado.LISTS
                        for e, i in zip(hablado.palette(list_name), program.items(list_name))}
        for character, name in NAMED.items():
            with self.subTest(character):
                if character in FROM_CLDR:
                    self.assertEqual(hablado.cldr_names().get(character), name)
                else:
                    self.assertNotIn(character, hablado.cldr_names())
                holding = [e for e in everything if character in e]
                self.assertTrue(holding, f"no entry holds {character!r}")
                for entry in holding:
                    self.assertIn(name, descriptions[entry].split(", "), entry)
        # An entry of plain letters is spoken as it is written: nothing to say twice.
        self.assertEqual(descriptions["a"], "")
        self.assertEqual(descriptions["(3"], "paréntesis de apertura, 3")


# Orca, with its log written line by line: Orca opens it with Python's default buffering, and a
# line waited for could sit in the buffer until Orca has more to say. And blind to the other Orcas
# of the user (pgrep -u UID -x orca), which it would refuse to run beside or kill on its way out:
# this one has a desktop and a bus of its own.
LINE_BUFFERED_ORCA = """
import builtins, runpy, subprocess, sys
plain_open = builtins.open
def line_buffered(file, mode="r", *args, **options):
    if "w" in mode and not args and "buffering" not in options:
        options["buffering"] = 1
    return plain_open(file, mode, *args, **options)
builtins.open = line_buffered
plain_popen = subprocess.Popen
def no_other_orcas(command, *args, **options):
    if isinstance(command, str) and command.startswith("pgrep "):
        command = "true"
    return plain_popen(command, *args, **options)
subprocess.Popen = no_other_orcas
sys.argv[0] = "/usr/bin/orca"
runpy.run_path("/usr/bin/orca", run_name="__main__")
"""


class OrcaTest(unittest.TestCase):
    """Orca itself, its speech and its braille logged instead of spoken and shown (no speech
    server: the machine may have no sound; no braille display), on a walk through the window."""

    def setUp(self):
        self.log = os.path.join(desktop.OUTPUT, f"orca-{self._testMethodName}.debug")
        prefs = os.path.join(desktop.OUTPUT, f"orca-prefs-{self._testMethodName}")
        # A log of an earlier run would answer the waits below before this Orca has said a word.
        if os.path.exists(self.log):
            os.remove(self.log)
        os.makedirs(prefs, exist_ok=True)
        with open(os.path.join(prefs, "user-settings.conf"), "w", encoding="utf-8") as settings:
            # A speech server factory that does not exist: Orca then logs its speech and sends it
            # nowhere.
            json.dump({"general": {"speechServerFactory": "sin_voz", "speechFactoryModules": []},
                       "profiles": {"default": {"profile": ["Default", "default"]}},
                       "pronunciations": {}, "keybindings": {}}, settings)
        with open(self.log + ".out", "wb") as output:
            environment = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
            orca = subprocess.Popen(["/usr/bin/python3", "-c", LINE_BUFFERED_ORCA, "--user-prefs", prefs,
                                     "--debug-file=" + self.log], cwd=desktop.OUTPUT, env=environment,
                                    stdout=output, stderr=subprocess.STDOUT)
        self.addCleanup(lambda: (orca.kill(), orca.wait(desktop.WAIT)))
        forget = desktop.watch(f"orca (pid {orca.pid})", self.log + ".out", orca)
        self.addCleanup(forget)
        wait_for(lambda: "Screen reader on." in self.spoken(), "Orca to start", desktop.START)

        self.program = Program()
        self.addCleanup(self.program.kill)
        wait_for(lambda: any("Previsualización del adorno (Nick personalizado)" in s for s in self.spoken()),
                 "Orca to read the focused preview")

    def logged(self, pattern):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as debug:
                return [m.group(1) for m in re.finditer(pattern, debug.read(), re.M)]
        except OSError:
            return []

    def spoken(self):
        """What Orca has said so far: its log's lines "SPEECH OUTPUT: 'text'{voice}" (or
        "[{voice}]")."""
        return self.logged(r"SPEECH OUTPUT: '(.*)' ?\[?\{.*\}\]?$")

    def brailled(self):
        """What Orca has put on the braille display so far: its log's lines "BRAILLE LINE: 'text'"."""
        return self.logged(r"BRAILLE LINE:  '(.*)'$")

    def test_orca_says_the_decorated_nick_after_crear_adorno(self):
        program = self.program
        program.click(program.control("TxtNick"))
        wait_for(lambda: program.focused() == "TxtNick", "the focus in the nick")
        desktop.type_text("Pep")
        wait_for(lambda: text_of(program.control("TxtNick")) == "Pep", "'Pep' in the nick")
        for _ in range(5):
            program.move_focus("Tab")
        self.assertEqual(program.focused(), "BtnCrearAdorno")
        wait_for(lambda: self.spoken()[-1:] and "Crear adorno" in self.spoken()[-1], "Orca to read Crear adorno")
        before = len(self.spoken())
        key("space")
        made = wait_for(lambda: (t := text_of(program.control("TxtPrevAdorno2"))) and t, "the decorated nick")
        self.said_after_the_preview(made, before)

        # The style switch, from "Tipo 1" by an arrow key: the preview in the second style.
        wait_for(lambda: program.focused() == "TxtNick", "the focus back in the nick")
        before = len(self.spoken())
        for _ in range(3):
            program.move_focus("Tab")
        self.assertEqual(program.focused(), "RadBtnTipo1")
        wait_for(lambda: any("Tipo 1" in u for u in self.spoken()[before:]),
                 f"Orca to read Tipo 1 (it said {self.spoken()[before:]})")
        before = len(self.spoken())
        key("Right")
        styled = wait_for(lambda: (t := text_of(program.control("TxtPrevAdorno2"))) != made and t,
                          "the preview in the second style")
        self.said_after_the_preview(styled, before)

    def said_after_the_preview(self, text, before):
        """Waits for Orca to say `text` after what it said up to `before`, and checks that it said
        the preview's name first: one utterance "name: text" (an announcement), or the text alone
        after the name. Orca ends an utterance with a full stop where the text ends in no
        punctuation of its own (an ornament may end in a letter)."""
        forms = [form + end for form in (text, f"{PREVIEW}: {text}") for end in ("", ".")]

        def utterance(said):
            return next((i for i, s in enumerate(said) if s in forms), None)
        said = wait_for(lambda: utterance(self.spoken()[before:]) is not None and self.spoken()[before:],
                        f"Orca to say {text!r} (it said {self.spoken()[before:]})")
        found = utterance(said)
        self.assertIn(PREVIEW, " ".join(said[:found] + [said[found][:said[found].rfind(text)]]))

    def test_orca_reviews_a_palette_entry_as_written(self):
        program = self.program
        # Tab to the emoticons, Orca given the time to present each stop: there the focus is on
        # the list, whose first entry is ":)".
        for name in ("Retroceder", "Borrar todo", "Letras", "Símbolos", "Emoticonos"):
            before = len(self.spoken())
            program.move_focus("Tab")
            wait_for(lambda: any(name in u for u in self.spoken()[before:]),
                     f"Orca to read {name} (it said {self.spoken()[before:]})")
        entry = hablado.palette("Emoticonos")[0]
        self.assertEqual((entry, hablado.spoken(entry)), (":)", "dos puntos, paréntesis de cierre"))
        # The review of the current item (the keypad's 5) says the entry as written, once, and
        # the braille display shows it so: the characters a pick inserts, which the review can
        # then spell, not the words of its description. Orca 43 starts the review at the focused
        # list's first entry; Orca 48 at the window's top, from where the review goes on word by
        # word (the keypad's 6) to the entry.
        spoken_before, brailled_before = len(self.spoken()), len(self.brailled())
        key("KP_Begin")
        said = wait_for(lambda: self.spoken()[spoken_before:],
                        f"Orca to review the entry (it said {self.spoken()[spoken_before:]})")
        for _ in range(60):
            if said[-1] == entry:
                break
            spoken_before, brailled_before = len(self.spoken()), len(self.brailled())
            key("KP_Right")
            said = wait_for(lambda: self.spoken()[spoken_before:],
                            f"Orca to review the next word (it said {self.spoken()[spoken_before:]})")
        self.assertEqual(said, [entry])
        shown = wait_for(lambda: self.brailled()[brailled_before:],
                         f"Orca to show the entry in braille (it showed {self.brailled()[brailled_before:]})")
        self.assertIn(entry, shown[-1].split())
        self.assertNotIn("paréntesis", shown[-1])


if __name__ == "__main__":
    unittest.main()
