"""The program on the Wayland platform, under a Weston of its own that runs as a window of the
suite's X server (Weston's x11 backend has an input seat and gives the program the focus; the
headless one has no seat, and with no seat there is no clipboard). A copy must read back from
wl-paste byte for byte. Each test starts a fresh Weston: Weston keeps the last copied text after
a program exits, which could pass a test on an earlier copy."""

import os
import shutil
import subprocess
import tempfile
import unittest

import desktop
from desktop import OUTPUT, Program, key, press, text_of, wait_for


class WaylandTest(unittest.TestCase):
    def setUp(self):
        # Weston wants a runtime directory that only its user can enter.
        self.runtime = tempfile.mkdtemp(prefix="orlaveta-wayland-")
        os.chmod(self.runtime, 0o700)
        self.addCleanup(shutil.rmtree, self.runtime, True)
        self.socket = "orlaveta-e2e"
        environment = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        log_path = os.path.join(OUTPUT, f"weston-{self._testMethodName}.log")
        log = open(log_path, "wb")
        self.addCleanup(log.close)
        # Drawn by pixman: no GL needed, and the program draws into shared memory anyway.
        weston = subprocess.Popen(["weston", "--backend=x11-backend.so", "--use-pixman", f"--socket={self.socket}",
                                   "--no-config", "--width=1024", "--height=768", "--idle-time=0"],
                                  env=environment, stdout=log, stderr=subprocess.STDOUT)

        def stop():
            weston.terminate()
            weston.wait(timeout=desktop.WAIT)
        self.addCleanup(stop)
        self.addCleanup(desktop.watch("weston", log_path, weston))
        wait_for(lambda: os.path.exists(os.path.join(self.runtime, self.socket)), "Weston's socket", desktop.START)

        self.wayland = {"XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": self.socket}
        self.program = Program(env=dict(self.wayland, QT_QPA_PLATFORM="wayland", DISPLAY=None),
                               name=f"wayland-{self._testMethodName}", x11=False)
        self.addCleanup(self.program.kill)

    def paste(self):
        status, text = desktop.output_of("wl-paste", "--no-newline", env=dict(os.environ, **self.wayland))
        return text if status == 0 else None

    def weston_has_the_keyboard(self):
        # No active window at all while Weston's own is still being mapped.
        active = desktop.active_x_window()
        return active is not None and "weston" in desktop.x_property(active, "WM_CLASS").lower()

    def tab_to(self, object_name, tab):
        for _ in range(len(desktop.CONTROLS)):
            if self.program.move_focus(tab) == object_name:
                return
        self.fail(f"{tab} never reached {object_name}")

    def test_copies_read_back_byte_for_byte(self):
        program = self.program
        # Nothing of it on the X server: the window is Weston's, and the keys go to Weston, which
        # hands them to the program it has focused.
        for window in desktop.x_client_list():
            self.assertNotIn(f"= {program.pid}", desktop.x_property(window, "_NET_WM_PID"))
        wait_for(self.weston_has_the_keyboard, "Weston's window to have the X input focus")
        wait_for(lambda: program.focused() == "MemoPrevAdorno1", "the focus in the composer's preview")

        # The copies are made with keys: a Wayland program may set the clipboard only on a fresh
        # input event, which AT-SPI's actions are not.
        composed = "a(3|_| •‘ƒ ×÷·.·´¯`·)»"
        memo = program.control("MemoPrevAdorno1")
        memo.queryEditableText().setTextContents(composed)
        wait_for(lambda: text_of(memo) == composed, "the composed nick")
        self.tab_to("BtnCopiar1", "Tab")
        key("space")
        wait_for(lambda: self.paste() == composed.encode("utf-8"), f"{composed!r} from wl-paste")

        nick = "ÑANDÚ €"
        field = program.control("TxtNick")
        field.queryEditableText().setTextContents(nick)
        wait_for(lambda: text_of(field) == nick, "the nick")
        press(program.control("BtnCrearAdorno"))
        preview = program.control("TxtPrevAdorno2")
        decorated = wait_for(lambda: text_of(preview), "the decorated nick")
        self.assertIn(f" {nick} ", decorated)
        self.tab_to("BtnCopiar2", "shift+Tab")
        key("space")
        wait_for(lambda: self.paste() == decorated.encode("utf-8"), f"{decorated!r} from wl-paste")

        program.signal()
        self.assertEqual(program.wait_exit(), 0, program.log())
        # Weston offers no data-control: the clipboard's keeper is not even started.
        self.assertNotIn("guardian", program.log())
        for entry in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                    started = cmdline.read().split(b"\0")[0].endswith(b"/libexec/orlaveta/guardian")
                with open(f"/proc/{entry}/environ", "rb") as environ:
                    here = f"XDG_RUNTIME_DIR={self.runtime}".encode() in environ.read().split(b"\0")
            except OSError:
                continue
            self.assertFalse(started and here, f"a keeper runs on Weston: {entry}")


if __name__ == "__main__":
    unittest.main()
