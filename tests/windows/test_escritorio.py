#!/usr/bin/python3
"""The Windows program as a user meets it, under wine: the installer run silently (/S) into a new
wine prefix that has wine's own fonts (Tahoma among them), the program started from its Start-menu
shortcut, its title and its fixed size, a quick nick made and copied with the keyboard and read
back from X11 with xclip, the About box opened from the menu and its four labels' texts read from
its picture by OCR (Tesseract), the quit from the menu, and the uninstaller, after which nothing of
the program is left. On an X server of its own (Xvfb, on a display number it picks itself) with a
window manager; everything it starts it stops again.

Usage: test_escritorio.py orlaveta-VERSION-win64.exe
"""

import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

INSTALLER = None
WAIT = 60.0
TITLE = "Orlaveta 1.0.4 (Build 2)"
# The About box's labels, top to bottom, as drawn.
ABOUT_TEXTS = ["Orlaveta", "Versión 1.0.4 (Build 2)", "by Tolvaque", "Programa gratuito"]
# The box's height and the top of its button, in the design's units: the labels are above it.
ABOUT_HEIGHT, ABOUT_BUTTON_TOP = 161, 127
# The design's window, in pixels, with Tahoma at 13 pixels a line.
SIZE = (322, 490)


def wait_for(condition, what, timeout=WAIT):
    """Polls `condition` until it gives something true and returns that; gives up saying how long
    it waited and what it saw last."""
    started = time.monotonic()
    answer = error = None
    while True:
        try:
            answer, error = condition(), None
        except (subprocess.SubprocessError, OSError, ValueError) as raised:
            answer, error = None, raised
        if answer:
            return answer
        waited = time.monotonic() - started
        if waited > timeout:
            raise AssertionError(f"gave up after {waited:.1f} s waiting for {what}; last answer {answer!r}"
                                 + (f", last error {error}" if error else ""))
        time.sleep(0.05)


class Desktop:
    """Xvfb, openbox and a wine prefix of their own."""

    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="orlaveta-escritorio.")
        self.processes = []
        self.env = dict(os.environ)
        for variable in ("DISPLAY", "WAYLAND_DISPLAY", "WINEPREFIX", "WINEPATH"):
            self.env.pop(variable, None)
        # Without wine's .NET and HTML engine, which nothing here uses, and without the menu entries
        # that wine makes on the Linux desktop for every Start-menu shortcut (wine's own, not Windows').
        self.env.update(WINEPREFIX=os.path.join(self.work, "prefix"), WINEARCH="win64", WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d", HOME=os.path.join(self.work, "home"))
        os.mkdir(self.env["HOME"])
        self.log = open(os.path.join(self.work, "log"), "w+")
        read, write = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
                   pass_fds=(write,))
        os.close(write)
        with os.fdopen(read) as display:
            number = display.readline().strip()
        if not number:
            raise AssertionError(f"no display from Xvfb; its output: {self.output()}")
        self.env["DISPLAY"] = f":{number}"
        self.start(["openbox"])
        wait_for(lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False),
                 "openbox to manage the screen")

    def start(self, command, **options):
        process = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL, stdout=self.log,
                                   stderr=subprocess.STDOUT, start_new_session=True, **options)
        self.processes.append(process)
        return process

    def run(self, *command, check=True, timeout=WAIT):
        # Into files, not pipes: the wine processes that a command starts (services, the desktop)
        # keep its output open long after it has ended.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            done = subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                  timeout=timeout, check=False)
            out.seek(0)
            err.seek(0)
            output, errors = out.read().decode("utf-8", "replace"), err.read().decode("utf-8", "replace")
        if check and done.returncode != 0:
            raise AssertionError(f"{' '.join(command)} ended with {done.returncode}: {errors}")
        return output

    def output(self):
        self.log.flush()
        self.log.seek(0)
        return self.log.read()[-3000:]

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, check=False, capture_output=True)
        for process in reversed(self.processes):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
        self.log.close()
        shutil.rmtree(self.work, ignore_errors=True)

    @property
    def drive_c(self):
        return os.path.join(self.env["WINEPREFIX"], "drive_c")

    def everything(self):
        """Every file and folder of drive C:, and every registry key, with the values that name
        the program: what an uninstall is to leave as it found it."""
        self.run("wineserver", "-w", timeout=120)  # the registry is on disk once the server has ended
        found = set()
        for folder, folders, files in os.walk(self.drive_c):
            for name in folders + files:
                found.add(os.path.relpath(os.path.join(folder, name), self.drive_c))
        for hive in ("system.reg", "user.reg"):
            with open(os.path.join(self.env["WINEPREFIX"], hive), encoding="utf-8", errors="replace") as registry:
                key = None
                for line in registry:
                    if line.startswith("["):
                        key = line.split("]")[0] + "]"
                        found.add(f"{hive} {key}")
                    elif re.search("orlaveta|tolvaque", line, re.IGNORECASE):
                        found.add(f"{hive} {key} {line.strip()}")
        return found


class WindowsDesktopTest(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.stop)
        d = self.desktop
        d.run("wineboot", "--init", timeout=300)
        d.run("wineserver", "-w", timeout=120)
        fonts = os.path.join(d.drive_c, "windows", "Fonts")
        for font in glob.glob("/usr/share/wine/fonts/*.ttf"):
            shutil.copy(font, fonts)
        # A crash prints its backtrace instead of opening wine's dialog.
        d.run("wine", "reg", "add", r"HKCU\Software\Wine\WineDbg", "/v", "ShowCrashDialog", "/t", "REG_DWORD",
              "/d", "0", "/f")

    def window(self, name):
        """The id of the one visible window of that title."""
        found = wait_for(lambda: self.desktop.run("xdotool", "search", "--onlyvisible", "--name",
                                                  f"^{re.escape(name)}$", check=False).split(),
                         f"a window {name!r}; the log: {self.desktop.output()}")
        self.assertEqual(len(found), 1, f"windows named {name!r}: {found}")
        return found[0]

    def size(self, window):
        geometry = self.desktop.run("xdotool", "getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in geometry.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def keys(self, window, *keys):
        """Presses the keys in `window` once it is the active one, one after the other as a typist
        would: wine reads the X events in its own time."""
        d = self.desktop
        d.run("xdotool", "windowactivate", window, check=False)
        wait_for(lambda: d.run("xdotool", "getactivewindow", check=False).strip() == window,
                 f"window {window} to be the active one")
        d.run("xdotool", "key", "--delay", "120", "--clearmodifiers", *keys)

    def texts(self, window, height):
        """The lines of text that the top `height` pixels of `window` show, read by OCR (Tesseract,
        with its Spanish model): Qt's widgets are no windows of their own, and wine 8's UI Automation
        client, asked for the children of a Qt window, deadlocks the program. The picture upscaled
        four times, in grey, read as one block of text (Tesseract's page segmentation mode 6). The
        fonts are the prefix's own, so the picture, and what is read, is the same every time."""
        def run(command, data=None):
            # (Tesseract on one thread: the other tests run beside it.)
            return subprocess.run(command, input=data, env=dict(self.desktop.env, OMP_THREAD_LIMIT="1"),
                                  capture_output=True, timeout=WAIT, check=True).stdout
        picture = run(["import", "-window", window, "png:-"])
        width, _ = self.size(window)
        picture = run(["convert", "png:-", "-crop", f"{width}x{height}+0+0", "+repage", "-colorspace", "gray",
                       "-resize", "400%", "png:-"], picture)
        text = run(["tesseract", "stdin", "stdout", "-l", "spa", "--psm", "6"], picture).decode("utf-8")
        return [" ".join(line.split()) for line in text.splitlines() if line.strip()]

    def clipboard(self):
        return self.desktop.run("xclip", "-selection", "clipboard", "-o", check=False)

    def test_install_use_and_uninstall(self):
        d = self.desktop
        before = d.everything()
        d.run("wine", INSTALLER, "/S", timeout=300)
        d.run("wineserver", "-w", timeout=120)

        # Under Program Files, with its Start-menu shortcut and its entry in Add/Remove Programs.
        folder = os.path.join(d.drive_c, "Program Files", "Orlaveta")
        self.assertTrue(os.path.isfile(os.path.join(folder, "orlaveta.exe")), os.listdir(d.drive_c))
        self.assertTrue(os.path.isfile(os.path.join(folder, "Uninstall.exe")), os.listdir(folder))
        shortcuts = glob.glob(os.path.join(d.drive_c, "ProgramData", "Microsoft", "Windows", "Start Menu",
                                           "Programs", "**", "Orlaveta.lnk"), recursive=True)
        self.assertEqual(len(shortcuts), 1, shortcuts)
        entry = d.run("wine", "reg", "query", r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orlaveta")
        values = dict(re.findall(r"^\s+(\w+)\s+REG_\w+\s+(.*?)\r?$", entry, re.MULTILINE))
        self.assertEqual(values.get("DisplayName"), "Orlaveta", entry)
        self.assertEqual(values.get("DisplayVersion"), "1.0.4.2", entry)
        self.assertEqual(values.get("Publisher"), "Tolvaque", entry)
        self.assertEqual(values.get("UninstallString"), r'"C:\Program Files\Orlaveta\Uninstall.exe"', entry)

        # Started from the shortcut, as from the Start menu. wine's loaddll channel names the
        # plugins it loads: the Windows style, from the installed folder.
        # The session lives on between programs, as a Windows session does (a wineserver ends,
        # and with it the clipboard, a few seconds after its last program).
        d.start(["wineserver", "--persistent"])
        d.env["WINEDEBUG"] = "-all,+loaddll"
        program = d.start(["wine", "start", "/wait", "/unix", shortcuts[0]])
        main = self.window(TITLE)
        d.env["WINEDEBUG"] = "-all"
        self.assertEqual(self.size(main), SIZE)
        wait_for(lambda: re.search(r'Loaded L"C:\\\\Program Files\\\\Orlaveta\\\\.*styles\\\\qwindowsvistastyle\.dll"',
                                   d.output()), "the Windows Vista style loaded from the installed folder")

        # A quick nick, from the keyboard: the composer has the focus at start; eight tabs lead to
        # the nick, five more to "Crear adorno", which gives the focus back to the nick, and six
        # from there to the copy button.
        self.keys(main, *["Tab"] * 8, "shift+p", "e", "p", "e", *["Tab"] * 5, "Return", *["Tab"] * 6, "Return")
        copied = wait_for(lambda: (text := self.clipboard()) and " Pepe " in text and text,
                          "the decorated nick on X11's CLIPBOARD")
        left, _, right = copied.partition(" Pepe ")
        self.assertTrue(left and right, copied)
        self.assertEqual(self.size(main), SIZE)

        # The About box, from the menu (Ayuda, Acerca de...): its labels' texts, read as soon as
        # they are drawn, and closed with its default button.
        self.keys(main, "alt+y", "a")
        about = self.window("Orlaveta")
        labels = self.size(about)[1] * ABOUT_BUTTON_TOP // ABOUT_HEIGHT
        read = []
        started = time.monotonic()
        while read != ABOUT_TEXTS and time.monotonic() - started < WAIT:
            read = self.texts(about, labels)
        self.assertEqual(read, ABOUT_TEXTS, f"the About box's texts, read by OCR for {time.monotonic() - started:.1f} s")
        self.keys(about, "Return")
        wait_for(lambda: not d.run("xdotool", "search", "--onlyvisible", "--name", "^Orlaveta$", check=False).split(),
                 "the About box to close")

        # Archivo, Salir: the program ends.
        self.keys(main, "alt+a", "s")
        wait_for(lambda: program.poll() is not None, "the program to quit")
        # The copy outlives the program, as on Windows: Qt renders it for the system (OleFlushClipboard)
        # as its clipboard window goes.
        wait_for(lambda: self.clipboard() == copied, "the nick on the clipboard after the quit")
        d.run("wineserver", "-k", check=False)
        d.run("wineserver", "-w", timeout=120)

        # The uninstaller, silent too, takes everything away again.
        d.run("wine", os.path.join(folder, "Uninstall.exe"), "/S", timeout=300)
        wait_for(lambda: not os.path.exists(folder), f"{folder} to go")
        left_over = sorted(path for path in d.everything() - before
                           if re.search("orlaveta|tolvaque", path, re.IGNORECASE))
        self.assertEqual(left_over, [])


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    INSTALLER = os.path.abspath(sys.argv.pop())
    unittest.main(verbosity=2)
