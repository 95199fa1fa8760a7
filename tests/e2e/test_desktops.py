"""The program in the sessions of the desktops people run, from Debian's own packages: GNOME Shell
on Wayland (Debian 12's default) and on X11, KDE Plasma's KWin on Wayland and on X11, and sway. Each row starts the program as the session would,
with what the session hands its programs, and checks what the desktop shows and offers: the
titles, that nothing maximises or resizes the main window, the boxes' title-bar buttons and
where the About box opens, that a modal box cannot be lost, and copy and paste across the
session. A picture of each window goes to the output folder."""

import os
import time
import unittest

import pyatspi

import compositor
import desktop
from desktop import TITLE, Program, has_state, text_of, wait_for

BOX = "Orlaveta"
COMPOSED = "a(3|_| •‘ƒ ×÷·.·´¯`·)»"
PASTED = "ÑANDÚ € ×÷·"

# Meta.WindowType
MODAL_DIALOG = 4


def centre(rect):
    x, y, width, height = rect
    return (x + width / 2, y + height / 2)


class SessionProgram(Program):
    """The program, told apart on the accessibility bus from the GTK that Qt's GTK theme starts in
    it under GNOME, which joins the bus too, with the same process id."""

    def _application(self):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.pid and app.get_toolkit_name() == "Qt":
                return app
        return None


class Row:
    """What every row checks, over a session's own way of seeing and driving windows."""

    session = None

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def start(self, name, env=None):
        environment = dict(self.session.env, **(env or {}))
        program = SessionProgram(env=environment, name=f"{self.session.name}-{name}", x11=False)
        self.addCleanup(program.kill)
        return program

    def about_box(self, program):
        return program.top_level("dialog", BOX)

    def open_about(self, program):
        self.open_ayuda(program)
        menu_showing = lambda: [i for i in program.find_all("menu item", "Acerca de...")  # noqa: E731
                                if has_state(i, pyatspi.STATE_SHOWING)]
        wait_for(menu_showing, "the Ayuda menu")
        # (Pressed again while the menu is still open: the box has been seen not to open after the
        # key, GNOME with the program on Wayland.)
        box = self.press_until("a", lambda: self.about_box(program), "the About box", menu_showing)
        wait_for(lambda: has_state(program.find("push button", "Aceptar", root=box), pyatspi.STATE_FOCUSED),
                 "the focus on Aceptar")
        return box

    def wait_centred(self, program, title, work):
        seen = []

        def centred():
            seen[:] = [self.session.window(program.pid, title)["frame"]]
            return max(abs(a - b) for a, b in zip(centre(seen[0]), centre(work))) <= 1
        try:
            wait_for(centred, f"the frame of {title!r} centred on the work area {work}")
        except AssertionError as error:
            raise AssertionError(f"{error}\nthe frame last seen: {seen}") from None

    def check_about_box(self, program, work):
        """Opens the About box from the menu: an X client's window, with the caption alone for title,
        no minimise or maximise, modal for the main window and centred on the work area the first
        time. Gives the desktop's account of it."""
        self.open_about(program)
        about = self.window(program, BOX)
        self.assertTrue(about["x11"])
        self.assertEqual(about["transient_for"], TITLE)
        self.assertTrue(self.is_modal(about), about)
        self.assertFalse(about["can_minimize"])
        self.assertFalse(about["can_maximize"])
        self.wait_centred(program, BOX, work)
        self.picture(self.session.window(program.pid, BOX), "about-box")
        return about

    def wait_size(self, program, frame):
        """Waits for the main window to be back to the size of `frame`, and not maximised."""
        seen = []

        def own_size():
            seen[:] = [self.session.window(program.pid, TITLE)]
            return seen[0]["maximized"] == 0 and seen[0]["frame"][2:] == frame[2:]
        try:
            wait_for(own_size, f"the main window back to {frame[2:]}, not maximised")
        except AssertionError as error:
            raise AssertionError(f"{error}\nthe window last seen: {seen}") from None

    def copy_nick(self, program):
        """Copies the composed nick with the composer's button, pressed through accessibility, as
        an X client takes it."""
        desktop.press(program.control("BtnCopiar1"))

    def test_the_copy_outlives_the_program(self):
        """What the program copied stays on the session's clipboard once it has quit: the desktop
        keeps it, or the program's keeper does."""
        program = self.start("copy")
        self.compose_and_copy(program)
        program.signal()
        self.assertEqual(program.wait_exit(), 0, program.log())
        # Read again, by a program the session starts anew.
        time.sleep(0.5)
        wait_for(lambda: self.clipboard_after_exit() == COMPOSED, f"{COMPOSED!r} still there once the program has quit")

    def copy_elsewhere(self, text):
        """Copies `text` from another program of the session, which offers it until the test ends."""
        copier = self.session.offer_clipboard(text)
        self.addCleanup(copier.kill)

    def clipboard_after_exit(self):
        return self.session.clipboard()

    def copy_nick_by_key(self, program):
        """Copies with a key, as a Wayland client may copy only on a fresh input event."""
        program.control("BtnCopiar1").queryComponent().grabFocus()
        wait_for(lambda: program.focused() == "BtnCopiar1", "the focus on the composer's Copiar")
        self.session.key("space")

    def compose_and_copy(self, program):
        """Puts a composed nick in the composer and copies it: another program of the session reads
        it byte for byte."""
        memo = program.control("MemoPrevAdorno1")
        memo.queryEditableText().setTextContents(COMPOSED)
        wait_for(lambda: text_of(memo) == COMPOSED, "the composed nick")
        self.copy_nick(program)
        desktop.wait_for_value(self.session.clipboard, COMPOSED, "the clipboard, read by another program")

    def copy_and_paste(self, program):
        """Copied, the nick reaches another program of the session; copied there, a text pastes in,
        and the program ends."""
        self.compose_and_copy(program)
        self.copy_elsewhere(PASTED)
        self.paste_and_quit(program)

    def check_warning_box(self, program, name="warning-box"):
        """The warning box: the caption alone, no minimise or maximise, belonging to the main window."""
        program.control("TxtNick").queryEditableText().setTextContents("a")
        desktop.press(program.control("BtnCrearAdorno"))
        warning = self.window(program, BOX)
        self.assertEqual(warning["transient_for"], TITLE)
        self.assertFalse(warning["can_minimize"])
        self.assertFalse(warning["can_maximize"])
        self.picture(warning, name)
        self.close_box_and_type(program, lambda: program.top_level("alert") is not None)

    def paste_and_quit(self, program):
        """Pastes what the session's clipboard holds into "Nick:" and ends the program."""
        # Once another program's copy has reached the session (wl-copy sets it in its own time).
        desktop.wait_for_value(self.session.clipboard, PASTED, "the session's clipboard")
        nick = program.control("TxtNick")
        self.focus_nick(program)
        # Pasted again after a few seconds if the program pasted something else: a toolkit may
        # take the news that another program copied after the paste (its own text then).
        pasted = []

        def read():
            text = text_of(nick)
            if text != PASTED and (not pasted or time.monotonic() - pasted[-1] > 3):
                nick.queryEditableText().setTextContents("")
                self.session.key("ctrl+v")
                pasted.append(time.monotonic())
            return text
        desktop.wait_for_value(read, PASTED, "the nick, pasted into")
        program.signal()
        self.assertEqual(program.wait_exit(), 0, program.log())

    def press_until(self, key, done, what, still_unanswered=lambda: True):
        """Presses `key` until `done()` gives something true, and gives that. The key goes again
        every four seconds while `still_unanswered()`: on a loaded machine of two cores a key has
        been seen to reach no window, just after a box came back or a menu opened."""
        pressed = []

        def answered():
            result = done()
            if not result and (not pressed or time.monotonic() - pressed[-1] > 4) and still_unanswered():
                self.session.key(key)
                pressed.append(time.monotonic())
            return result
        return wait_for(answered, what)

    def close_box_and_type(self, program, box_is_open):
        """Closes the box with Enter and types into "Nick:": the program is not frozen."""
        self.press_until("Return", lambda: not box_is_open(), "the box to close")
        wait_for(lambda: has_state(program.frame, pyatspi.STATE_ACTIVE), "the main window active again")
        nick = program.control("TxtNick")
        nick.queryEditableText().setTextContents("")
        self.focus_nick(program)
        self.type_text(program, "xy")
        wait_for(lambda: text_of(nick) == "xy", "the keys typed into the nick")
        nick.queryEditableText().setTextContents("")


class GnomeTest(Row, unittest.TestCase):
    """GNOME Shell 43 on Wayland, as Debian 12 starts it by default."""

    @classmethod
    def setUpClass(cls):
        cls.session = compositor.GnomeShell()

    def window(self, program, title):
        # Placed once it has drawn: a Wayland client has no frame before its first picture.
        return wait_for(lambda: (w := self.session.window(program.pid, title)) and w["frame"][2] > 0 and w,
                        f"mutter's window {title!r}, placed")

    def picture(self, window, name):
        self.session.screenshot(window["frame"], f"gnome-{name}.png")

    def focus_nick(self, program):
        # A click, as the user does: mutter gives the window the focus with it. On a busy machine of
        # two cores a click just after a box has closed has been seen to reach no window: one that
        # has brought no focus within a few seconds is made again, where the field is then.
        clicked = []

        def focused():
            if not clicked or time.monotonic() - clicked[-1] > 4:
                self.session.click(*self.on_screen(program, program.control("TxtNick")))
                clicked.append(time.monotonic())
            return program.focused() == "TxtNick"
        wait_for(focused, "the focus in the nick")

    def on_screen(self, program, accessible):
        """The centre of a control on the screen. AT-SPI gives an X client's places on the screen,
        and a Wayland client's in its window, below the title bar Qt draws itself, whose frame is
        as wide on both sides as at the bottom."""
        x, y = centre(desktop.extents(accessible))
        main = self.window(program, TITLE)
        if not main["x11"]:
            frame, inner = main["frame"], desktop.extents(program.frame)
            side = (frame[2] - inner[2]) / 2
            x += frame[0] + side - inner[0]
            y += frame[1] + frame[3] - inner[3] - side - inner[1]
        return round(x), round(y)

    def open_ayuda(self, program):
        self.session.key("alt+y")

    def is_modal(self, window):
        return window["type"] == MODAL_DIALOG

    def copy_nick(self, program):
        if self.window(program, TITLE)["x11"]:
            super().copy_nick(program)
        else:
            self.copy_nick_by_key(program)

    def copy_elsewhere(self, text):
        # The shell itself copies it, as a GNOME program would.
        self.session.set_clipboard(text)

    def type_text(self, program, text):
        if not self.window(program, TITLE)["x11"]:
            self.session.key(*text)
            return
        # Letters from the shell's virtual keyboard never reach an X client (shortcuts do): typed
        # through Xwayland's XTEST instead, as real X input all the same.
        x11 = {k: v for k, v in self.session.env.items() if k in ("DISPLAY", "XAUTHORITY")}
        desktop.run("xdotool", "type", "--delay", "30", text, env=dict(os.environ, **x11))

    def activate(self, window):
        # mutter gives a window started from outside the shell no focus of its own: the user
        # clicks it.
        self.session.on_window(window, "w.activate(global.get_current_time())")
        wait_for(lambda: self.session.window(window["pid"], window["title"])["focus"], f"{window['title']!r} focused")

    def test_default_session(self):
        session, program = self.session, self.start("default")
        main = self.window(program, TITLE)
        # An X client, through Xwayland: there mutter draws the frame the program asks for.
        self.assertTrue(main["x11"], main)
        self.assertTrue(main["decorated"])
        self.activate(main)

        # Centred on the work area by its frame (the top bar takes the top of the screen).
        work = session.work_area()
        self.wait_centred(program, TITLE, work)
        main = session.window(program.pid, TITLE)
        self.picture(main, "main-window")

        # Maximise: no button (mutter leaves it out of a window that cannot maximise), and neither
        # the shortcuts, a double click on the title bar, nor tiling to a side change it.
        self.assertFalse(main["can_maximize"])
        frame = main["frame"]
        session.key("super+Up")
        session.click(frame[0] + frame[2] // 4, frame[1] + 10, times=2)
        session.key("super+Left", "super+Right")
        session.on_window(main, "w.maximize(Meta.MaximizeFlags.BOTH)")
        # Forced through mutter's own call, it is maximised for a moment, until the program undoes it.
        self.wait_size(program, frame)

        about = self.check_about_box(program, work)

        # Minimised anyway (mutter refuses it for a box that cannot minimise), it never leaves the
        # main window shown on its own; the main window minimised takes the box with it, and shown
        # again brings it back, with the focus.
        session.on_window(about, "w.minimize()")
        time.sleep(0.3)
        now = session.window(program.pid, BOX)
        self.assertFalse(now["minimized"] and not session.window(program.pid, TITLE)["minimized"])
        session.on_window(main, "w.minimize()")
        wait_for(lambda: session.window(program.pid, BOX)["hidden"], "the About box hidden with the main window")
        session.on_window(main, "w.unminimize(); w.activate(global.get_current_time())")
        wait_for(lambda: (w := session.window(program.pid, BOX)) and not w["hidden"] and w["focus"],
                 "the About box back, with the focus")
        wait_for(lambda: self.about_box(program), "the About box showing again on the accessibility bus")
        self.close_box_and_type(program, lambda: self.about_box(program) is not None)

        self.check_warning_box(program)
        self.copy_and_paste(program)

    def test_wayland_when_the_user_asks_for_it(self):
        session, program = self.session, self.start("wayland", {"QT_QPA_PLATFORM": "wayland"})
        main = self.window(program, TITLE)
        self.assertFalse(main["x11"], main)
        # Maximised by the desktop all the same (Qt's own title bar offers it), it goes back. (On a
        # loaded machine mutter has been seen to take a maximise only a moment after the window
        # was placed: asked again until it does.)
        wait_for(lambda: session.on_window(main, "w.maximize(Meta.MaximizeFlags.BOTH); return w.get_maximized()") == 3,
                 "mutter to maximise the main window")
        self.wait_size(program, main["frame"])
        self.picture(session.window(program.pid, TITLE), "wayland-main-window")

        # Keys reach it once a click has given it the focus. The About box, opened by its access
        # keys, has its caption alone for title and belongs to the main window. (Its title bar is
        # Qt's own, which offers minimise and maximise whatever the box asks for, and mutter places
        # it as an ordinary window: the reasons the program goes to Xwayland where it can.)
        self.focus_nick(program)
        self.open_about(program)
        about = self.window(program, BOX)
        self.assertEqual(about["transient_for"], TITLE)
        self.picture(about, "wayland-about-box")
        self.close_box_and_type(program, lambda: self.about_box(program) is not None)

        # Copied, the nick reaches the shell. (Not the paste the other way: under AddressSanitizer
        # the program has been seen to paste its own copy again for twenty seconds after the shell
        # had taken the clipboard, which no other row shows; Wayland's paste is sway's rows'.)
        self.compose_and_copy(program)
        program.signal()
        self.assertEqual(program.wait_exit(), 0, program.log())


class GnomeX11Test(GnomeTest):
    """GNOME Shell 43 as its session on X11 runs it: mutter is the X server's window manager."""

    @classmethod
    def setUpClass(cls):
        cls.session = compositor.GnomeShell("gnome-shell-x11", x11=True)

    # No Wayland here.
    test_wayland_when_the_user_asks_for_it = None


class KdeTest(Row, unittest.TestCase):
    """KDE Plasma 5.27's compositor, kwin_wayland, with Xwayland, as a Plasma session on Wayland
    runs it."""

    @classmethod
    def setUpClass(cls):
        cls.session = compositor.KWin()

    def window(self, program, title):
        return wait_for(lambda: self.session.window(program.pid, title), f"KWin's window {title!r}")

    def picture(self, window, name):
        self.session.screenshot(window, f"kde-{name}.png")

    def focus_nick(self, program):
        # A click, through Xwayland: AT-SPI gives an X client's places on the screen, which is
        # KWin's too.
        self.session.click(*map(round, centre(desktop.extents(program.control("TxtNick")))))
        wait_for(lambda: program.focused() == "TxtNick", "the focus in the nick")

    def open_ayuda(self, program):
        self.session.key("alt+y")

    def type_text(self, program, text):
        self.session.type_text(text)

    def is_modal(self, window):
        return window["modal"]

    def clipboard_after_exit(self):
        # KWin hands Wayland clients only what an X client copies while it is the active window,
        # and the keeper has none: there Plasma's own clipboard manager (Klipper, not run here)
        # keeps the copy. X clients get it from the keeper.
        return self.session.clipboard(x11=True)

    def test_default_session(self):
        session, program = self.session, self.start("default")
        main = self.window(program, TITLE)
        # An X client (through Xwayland on Wayland), framed by KWin.
        self.assertTrue(main["x11"], main)
        self.assertTrue(main["decorated"])
        wait_for(lambda: session.window(program.pid, TITLE)["focus"], "the main window focused")
        work = session.work_area()
        self.wait_centred(program, TITLE, work)
        main = session.window(program.pid, TITLE)
        self.picture(main, "main-window")

        # Maximise: no button (KWin's frame leaves it out of a window that cannot maximise), and
        # neither its actions (those of Meta+PgUp, of tiling to a side, and the double click on
        # the title bar's) nor full screen change it.
        self.assertFalse(main["can_maximize"])
        self.assertFalse(main["resizeable"])
        frame = main["frame"]
        session.eval("workspace.slotWindowMaximize(), workspace.slotWindowQuickTileLeft(), "
                     "workspace.slotWindowQuickTileRight(), true")
        session.on_window(main, "w.setMaximize(true, true); w.fullScreen = true")
        wait_for(lambda: not session.window(program.pid, TITLE)["fullscreen"], "the main window out of full screen")
        self.wait_size(program, frame)

        about = self.check_about_box(program, work)

        # Minimised anyway (KWin refuses it, for a box that cannot minimise), it never leaves the
        # main window shown on its own. KWin leaves a modal box on screen when its main window is
        # minimised; the main window shown again has the box over it, with the focus.
        session.on_window(about, "w.minimized = true")
        time.sleep(0.3)
        self.assertFalse(session.window(program.pid, BOX)["minimized"]
                         and not session.window(program.pid, TITLE)["minimized"])
        session.on_window(main, "w.minimized = true")
        wait_for(lambda: session.window(program.pid, TITLE)["minimized"], "the main window minimised")
        session.on_window(main, "w.minimized = false; " + session.ACTIVATE)
        wait_for(lambda: (w := session.window(program.pid, BOX)) and not w["minimized"] and w["focus"],
                 "the About box back, with the focus")
        self.close_box_and_type(program, lambda: self.about_box(program) is not None)

        self.check_warning_box(program)
        self.copy_and_paste(program)


class KdeX11Test(KdeTest):
    """KDE Plasma 5.27's session on X11: kwin_x11 is the X server's window manager."""

    @classmethod
    def setUpClass(cls):
        cls.session = compositor.KWin("kwin-x11", x11=True)

    def picture(self, window, name):
        self.session.screenshot(window, f"kde-x11-{name}.png")


class SwayTest(Row, unittest.TestCase):
    """sway 1.7, with Xwayland."""

    def focus_nick(self, program):
        # No pointer on sway's headless seat.
        program.control("TxtNick").queryComponent().grabFocus()
        wait_for(lambda: program.focused() == "TxtNick", "the focus in the nick")

    def type_text(self, program, text):
        self.session.type_text(text)

    def open_ayuda(self, program):
        # wtype's keyboard has no Alt that an X client knows of: the menu is opened through
        # accessibility, and its entry by its key.
        desktop.press(program.find("menu item", "Ayuda"))

    def test_the_copy_outlives_the_program(self):
        super().test_the_copy_outlives_the_program()
        # Another program's copy takes over, so that the keeper serves no longer. Left serving, it
        # was seen to keep sway's Xwayland from taking a later copy of a Wayland client's from an X
        # client that had copied after it (the next row's paste then got the X client's own text).
        self.copy_elsewhere(PASTED)
        desktop.wait_for_value(self.session.clipboard, PASTED, "the session's clipboard")

    def copy_nick(self, program):
        self.copy_nick_by_key(program)

    @classmethod
    def setUpClass(cls):
        cls.session = compositor.Sway()

    def node(self, program, title):
        return wait_for(lambda: self.session.node(program.pid, title), f"sway's window {title!r}")

    def picture(self, node, name):
        rect = node["rect"]
        self.session.screenshot((rect["x"], rect["y"], rect["width"], rect["height"]), f"sway-{name}.png")

    def check_session(self, program, shell):
        session = self.session
        main = self.node(program, TITLE)
        self.assertEqual(main["shell"], shell, main)
        # Floating at its own size, never tiled.
        self.assertEqual(main["type"], "floating_con")
        size = (main["geometry"]["width"], main["geometry"]["height"])
        wait_for(lambda: session.node(program.pid, TITLE)["focused"], "the main window focused")
        self.picture(main, f"{shell}-main-window")

        # Neither full screen, nor a resize, nor tiling changes its size.
        selector = f"[con_id={main['id']}]"
        session.msg(selector, "fullscreen", "enable")
        wait_for(lambda: session.node(program.pid, TITLE)["fullscreen_mode"] == 0, "the main window out of full screen")
        session.msg(selector, "resize", "set", "900", "700")
        session.msg(selector, "floating", "disable")
        time.sleep(0.5)
        now = session.node(program.pid, TITLE)
        self.assertEqual((now["geometry"]["width"], now["geometry"]["height"]), size)
        session.msg(selector, "floating", "enable")
        session.msg(selector, "move", "position", "center")
        session.msg(selector, "focus")

        # The About box: the caption alone, floating, centred on the main window.
        self.open_about(program)
        about = self.node(program, BOX)
        self.assertEqual(about["type"], "floating_con")
        main = session.node(program.pid, TITLE)
        # sway centres the box's content, and the main window (moved to the centre) by its frame:
        # the two centres are apart by up to half a title bar.
        box_centre, main_centre = centre(about["rect"].values()), centre(main["rect"].values())
        self.assertLessEqual(max(abs(a - b) for a, b in zip(box_centre, main_centre)),
                             main["deco_rect"]["height"] / 2 + 1, (about["rect"], main["rect"], main["deco_rect"]))
        self.picture(about, f"{shell}-about-box")
        self.close_box_and_type(program, lambda: self.about_box(program) is not None)

        # The warning box: the caption alone, floating.
        program.control("TxtNick").queryEditableText().setTextContents("a")
        desktop.press(program.control("BtnCrearAdorno"))
        warning = self.node(program, BOX)
        self.assertEqual(warning["type"], "floating_con")
        self.picture(warning, f"{shell}-warning-box")
        self.close_box_and_type(program, lambda: program.top_level("alert") is not None)

        # Copied, it reads back from wl-paste; copied by wl-copy, it pastes in.
        self.copy_and_paste(program)

    def test_default_session(self):
        # A Wayland client: sway floats a window of fixed size and draws its title bar.
        self.check_session(self.start("default"), "xdg_shell")

    def test_x11_when_the_user_asks_for_it(self):
        self.check_session(self.start("xcb", {"QT_QPA_PLATFORM": "xcb"}), "xwayland")


if __name__ == "__main__":
    unittest.main()
