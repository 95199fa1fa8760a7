"""A whole session of the real program under strace, to show what it touches outside itself.

e2e.sh starts the program's desktop (an X server, openbox and a private D-Bus session, with an empty
HOME and an XDG_RUNTIME_DIR of their own) without the accessibility bus, which a program would
connect to. The program is driven from outside with real key presses (xdotool): a nick typed into
the composer and copied, a quick nick made in "Tipo 2" and copied, the About box opened and closed,
and finally "Archivo" > "Salir", so that the program ends by itself. With no clipboard manager on
this display, the program hands its copy to its keeper (guardian), traced as well: the copy is read
back from it after the program has gone, and another copy ends it. Then, from the trace:

- no file is opened for writing, created, truncated, renamed or removed, except in the caches that
  fontconfig and Qt manage themselves: fontconfig's font cache (~/.cache/fontconfig, or the system's
  /var/cache/fontconfig when it may write there, or the one that FONTCONFIG_FILE names), Qt's
  runtime directory ($XDG_RUNTIME_DIR, which Qt creates when it is missing) and Qt's graphics
  pipeline cache (~/.cache/qtshadercache-*);
- no socket is opened but Unix sockets connected to the X display and to the D-Bus session bus;
- the keeper connects to the X display alone and opens no file but the libraries it is linked with
  and /dev/null, which it puts in place of the program's standard streams.

The Wayland keeper is traced the same way on sway, in the desktop tests of the copy after exit
(tests/e2e/test_clipboard_after_exit.py), which use keeper_faults.

Both copies are read back from the clipboard, so the session is known to have happened as scripted.

Run by e2e.sh with ORLAVETA_E2E_ACCESSIBILITY=off (tests/security/CMakeLists.txt).
"""

import os
import re
import shutil
import signal
import subprocess
import time
import unittest

import desktop
from desktop import START, WAIT, clipboard, key, type_text, wait_for

TRACED = ("execve,open,openat,openat2,creat,truncate,mkdir,mkdirat,rename,renameat,renameat2,"
          "link,linkat,symlink,symlinkat,unlink,unlinkat,rmdir,mknod,mknodat,socket,connect,bind")
WRITE_FLAGS = ("O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND")


def windows(name):
    """The X windows showing with a title that matches `name`, a regular expression."""
    status, found = desktop.output_of("xdotool", "search", "--onlyvisible", "--name", name)
    return found.decode().split() if status == 0 else []


def active(window):
    """Whether openbox has made `window` (xdotool's decimal id) the active one, so that keys go there."""
    now = desktop.active_x_window()
    return now is not None and int(now, 16) == int(window)


def drive(session):
    main = wait_for(lambda: windows("^Orlaveta "), "the main window", START)[0]
    wait_for(lambda: active(main), "the main window to be active", WAIT)

    # The composer has the focus at start: type into its preview, Tab over to its copy button.
    type_text("Pepe ")
    key(*["Tab"] * 7, "space")
    wait_for(lambda: clipboard() == "Pepe ", 'the composer\'s "Pepe " on the clipboard')

    # The copy gives the focus back to the composer; eight Tabs on is the nick field. Three more
    # reach the style, the arrow selects "Tipo 2", two more reach "Crear adorno", which gives the
    # focus back to the nick; six Tabs from there is its copy button.
    key(*["Tab"] * 8)
    type_text("Pepe")
    key(*["Tab"] * 3, "Right", "Tab", "Tab", "space")
    key(*["Tab"] * 6, "space")
    wait_for(lambda: " þèÞè " in (clipboard() or ""), "the quick nick in Tipo 2 on the clipboard")

    # "Ayuda" > "Acerca de...", closed with Enter on "Aceptar".
    key("alt+y", "a")
    about = wait_for(lambda: windows("^Orlaveta$"), "the About box")[0]
    wait_for(lambda: active(about), "the About box to be active")
    key("Return")
    wait_for(lambda: not windows("^Orlaveta$"), "the About box to close")

    # "Archivo" > "Salir": the program ends by itself, and its keeper serves the copy on.
    wait_for(lambda: active(main), "the main window to be active again")
    key("alt+a", "s")
    wait_for(lambda: not windows("^Orlaveta "), "the program to end", START)
    wait_for(lambda: " þèÞè " in (clipboard() or ""), "the keeper to serve the quick nick")
    # Another program copies: the keeper ends, and with it the traced session. xclip serves its copy
    # in the foreground (-quiet) until it is stopped here, by its id.
    other = subprocess.Popen(["xclip", "-i", "-quiet", "-selection", "clipboard"], stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        other.stdin.write(b"otro")
        other.stdin.close()
        started = time.monotonic()
        try:
            session.wait(START)
        except subprocess.TimeoutExpired:
            raise AssertionError("\n".join([f"gave up after {time.monotonic() - started:.1f} s waiting for the "
                                            "traced session to end after another program copied"]
                                           + desktop.what_was_seen())) from None
    finally:
        other.terminate()
        other.wait(WAIT)


def fontconfig_caches():
    """The cache directories that the configuration FONTCONFIG_FILE names, if one is set."""
    if "FONTCONFIG_FILE" not in os.environ:
        return []
    with open(os.environ["FONTCONFIG_FILE"], encoding="utf-8") as configuration:
        return [directory.strip() for directory in
                re.findall(r"<cachedir>([^<]+)</cachedir>", configuration.read())]


def check_trace(trace, home, runtime, bus_path, fail):
    allowed_prefixes = [os.path.join(home, ".cache", "fontconfig") + "/", "/var/cache/fontconfig/", runtime + "/"]
    allowed_prefixes += [directory.rstrip("/") + "/" for directory in fontconfig_caches()]
    allowed_patterns = [re.compile(re.escape(os.path.join(home, ".cache", "qtshadercache-")))]

    def allowed(path):
        return (any(path == p.rstrip("/") or path.startswith(p) for p in allowed_prefixes)
                or any(p.match(path) for p in allowed_patterns))

    sockets = {}
    written = []
    connected = []
    keepers = set()
    for pid, name, arguments, result, paths, line in calls(trace):
        if name == "execve":
            if result == "0" and paths and paths[0].endswith("/libexec/orlaveta/guardian"):
                keepers.add(pid)
            continue
        if pid in keepers:
            if fault := keeper_fault(name, arguments, paths, line, home, X_DISPLAY):
                fail(fault)
            if paths == ["/dev/null"]:
                continue
        if name in ("open", "openat", "openat2", "creat"):
            if name == "creat" or any(flag in arguments for flag in WRITE_FLAGS):
                path = paths[0] if paths else "?"
                if not allowed(path):
                    fail("opened for writing: " + line.strip())
                written.append(path)
        elif name == "socket":
            if not arguments.startswith("AF_UNIX"):
                fail("a socket other than a Unix one: " + line.strip())
            if result.isdigit():
                sockets[(pid, result)] = line.strip()
        elif name == "connect":
            address = re.search(r'sun_path=@?"([^"]*)"', arguments)
            fd = arguments.split(",", 1)[0]
            sockets.pop((pid, fd), None)
            connected.append(address.group(1) if address else arguments)
            if not address:
                fail("connected to something other than a Unix socket: " + line.strip())
            elif not (re.fullmatch(r"/tmp/\.X11-unix/X\d+", address.group(1)) or address.group(1) == bus_path):
                fail("connected to neither the display nor the session bus: " + line.strip())
        elif name == "bind":
            fail("bound a socket: " + line.strip())
        elif not all(allowed(path) for path in paths):
            fail("changed the file system: " + line.strip())
    for line in sockets.values():
        fail("a socket that connected nowhere: " + line)
    if not keepers:
        fail("the keeper was never started")
    return written, connected


X_DISPLAY = r"/tmp/\.X11-unix/X\d+"


def calls(trace):
    """The calls of a trace, as (pid, name, arguments, result, quoted paths, line)."""
    call = re.compile(r'^(\d+)\s+(\w+)\((.*)\)\s+=\s+(-?\d+|\?)')
    unfinished = re.compile(r'^(\d+)\s+(.*) <unfinished \.\.\.>$')
    resumed = re.compile(r'^(\d+)\s+<\.\.\. \w+ resumed>(.*)$')
    pending = {}
    for line in open(trace, encoding="utf-8", errors="replace"):
        line = line.rstrip("\n")
        # A call that another thread interrupted in the trace comes in two pieces: join them.
        if match := unfinished.match(line):
            pending[match.group(1)] = match.group(2)
            continue
        if (match := resumed.match(line)) and match.group(1) in pending:
            line = match.group(1) + "  " + pending.pop(match.group(1)) + match.group(2)
        match = call.match(line)
        if match:
            pid, name, arguments, result = match.groups()
            yield pid, name, arguments, result, re.findall(r'"((?:[^"\\]|\\.)*)"', arguments), line


def keeper_fault(name, arguments, paths, line, home, display):
    """What the keeper must not do: it talks to the display (a socket whose path matches `display`,
    with X's authority file, which xcb looks for in HOME), and opens the libraries the loader
    opens to start it and /dev/null for its standard streams. None when the call is one of those."""
    if name in ("open", "openat", "openat2", "creat"):
        path = paths[0] if paths else "?"
        if not (path in ("/etc/ld.so.cache", os.path.join(home, ".Xauthority"), "/dev/null")
                or path.startswith(("/lib/", "/usr/lib/"))):
            return "the keeper opened a file: " + line.strip()
    elif name == "connect" and not re.search(f'sun_path=@?"{display}"', arguments):
        return "the keeper connected to something other than the display: " + line.strip()
    elif name in ("bind", "mkdir", "mkdirat", "unlink", "unlinkat", "rename", "renameat", "renameat2", "creat",
                  "truncate", "link", "linkat", "symlink", "symlinkat", "mknod", "mknodat", "rmdir"):
        return "the keeper changed the file system or bound a socket: " + line.strip()
    elif name == "socket" and not arguments.startswith("AF_UNIX"):
        return "the keeper opened a socket other than a Unix one: " + line.strip()
    return None


def keeper_faults(trace, home, display):
    """What the keepers in a trace did that they must not, and how many there were."""
    keepers, faults = set(), []
    for pid, name, arguments, result, paths, line in calls(trace):
        if name == "execve":
            if result == "0" and paths and paths[0].endswith("/libexec/orlaveta/guardian"):
                keepers.add(pid)
        elif pid in keepers and (fault := keeper_fault(name, arguments, paths, line, home, display)):
            faults.append(fault)
    return len(keepers), faults


def files_in(directory):
    return {os.path.join(root, name) for root, _, files in os.walk(directory) for name in files}


class StraceSessionTest(unittest.TestCase):
    def test_session_touches_only_the_display_and_the_session_bus(self):
        self.assertTrue(shutil.which("strace"), "strace is missing; scripts/deps.sh build test installs it")
        # The desktop's own: e2e.sh's HOME and runtime directory, and its session bus.
        home, runtime = os.environ["HOME"], os.environ["XDG_RUNTIME_DIR"]
        address = os.environ["DBUS_SESSION_BUS_ADDRESS"]
        bus_path = re.search(r"(?:path|abstract)=([^,]+)", address)
        trace, log_path = os.path.join(desktop.OUTPUT, "trace"), os.path.join(desktop.OUTPUT, "orlaveta.log")
        environment = dict(os.environ)
        environment.pop("AT_SPI_BUS_ADDRESS", None)
        failures = []
        with open(log_path, "wb") as log:
            session = subprocess.Popen(["strace", "-f", "-qq", "-o", trace, "-e", "trace=" + TRACED, desktop.PROGRAM],
                                       env=environment, stdout=subprocess.DEVNULL, stderr=log, start_new_session=True)
        forget = desktop.watch(f"orlaveta under strace (pid {session.pid})", log_path, session)
        try:
            try:
                drive(session)
            except Exception as error:  # reported with what the trace shows
                failures.append(f"the session did not run as scripted: {error}")
        finally:
            if session.poll() is None:
                failures.append('the program was still running after "Salir"')
                os.killpg(session.pid, signal.SIGTERM)
                try:
                    session.wait(10)
                except subprocess.TimeoutExpired:
                    os.killpg(session.pid, signal.SIGKILL)
                    session.wait()
            elif session.returncode != 0:
                failures.append(f"the program ended with status {session.returncode}")
            forget()

        written, connected = check_trace(trace, home, runtime, bus_path.group(1) if bus_path else None,
                                         failures.append)
        print(f"traced {sum(1 for _ in open(trace))} calls; written: {sorted(set(written)) or 'nothing'}; "
              f"connected to: {sorted(set(connected)) or 'nothing'}")
        # What is left in HOME says the same from the other side (openbox keeps its log in ~/.cache).
        for path in sorted(files_in(home)):
            if not path.startswith(os.path.join(home, ".cache") + "/"):
                failures.append("left a file in HOME: " + path)
        if failures:
            with open(log_path, encoding="utf-8", errors="replace") as log:
                failures.append("the program's stderr:\n" + (log.read() or "(empty)"))
            self.fail("\n".join(failures))
        print("only the display and the session bus, and no file written outside the caches")


if __name__ == "__main__":
    unittest.main()
