#!/usr/bin/python3
"""A whole session of the real program under strace, to show what it touches outside itself.

The program is started on an X server of its own (Xvfb) with a private D-Bus session, an empty HOME
and an XDG_RUNTIME_DIR of its own, and driven from outside with real key presses (xdotool): a nick
typed into the composer and copied, a quick nick made in "Tipo 2" and copied, the About box opened
and closed, and finally "Archivo" > "Salir", so that the program ends by itself. With no clipboard
manager on this display, the program hands its copy to its keeper (guardian), traced as well:
the copy is read back from it after the program has gone, and another copy ends it. Then, from the
trace:

- no file is opened for writing, created, truncated, renamed or removed, except in the caches that
  fontconfig and Qt manage themselves: fontconfig's font cache (~/.cache/fontconfig, or the system's
  /var/cache/fontconfig when it may write there, or the one that FONTCONFIG_FILE names), Qt's runtime directory ($XDG_RUNTIME_DIR, which
  Qt creates when it is missing) and Qt's graphics pipeline cache (~/.cache/qtshadercache-*);
- no socket is opened but Unix sockets connected to the X display and to the D-Bus session bus;
- the keeper connects to the X display alone and opens no file but the libraries it is linked with
  and /dev/null, which it puts in place of the program's standard streams.

The Wayland keeper is traced the same way on sway, in the desktop tests of the copy after exit
(tests/e2e/test_clipboard_after_exit.py), which use keeper_faults.

Both copies are read back from the clipboard, so the session is known to have happened as scripted.

Usage: strace_session.py PROGRAM
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TRACED = ("execve,open,openat,openat2,creat,truncate,mkdir,mkdirat,rename,renameat,renameat2,"
          "link,linkat,symlink,symlinkat,unlink,unlinkat,rmdir,mknod,mknodat,socket,connect,bind")
WRITE_FLAGS = ("O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND")
FAILURES = []


def fail(message):
    FAILURES.append(message)
    print("FAIL: " + message, file=sys.stderr)


# A start under strace on a new machine, fonts scanned and every library loaded for the first time,
# is many times slower than any later one; a passing wait ends as soon as its condition holds.
START = 90
WAIT = 20


def wait_for(condition, seconds, what):
    """Polls `condition` until it gives something true. What it cannot answer yet (a tool's output
    it does not expect) counts as "not yet"; giving up says how long it waited and the last answer
    or error (the program's stderr is printed with the failures)."""
    started = time.monotonic()
    while True:
        try:
            value, error = condition(), None
        except Exception as raised:  # kept, and reported if it never clears
            value, error = None, raised
        if value:
            return value
        waited = time.monotonic() - started
        if waited > seconds:
            last = f"{type(error).__name__}: {error}" if error is not None else repr(value)
            raise RuntimeError(f"gave up after {waited:.1f} s (the limit: {seconds} s) waiting for {what}; "
                               f"the last answer: {last}")
        time.sleep(0.05)


class Desktop:
    """Xvfb and the helpers that talk to it, all stopped again by process id."""

    def __init__(self, work):
        self.work = work
        self.processes = []
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp", "-noreset"], pass_fds=[write_end],
                                stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "xvfb.log"), "w"))
        self.processes.append(xvfb)
        os.close(write_end)
        with os.fdopen(read_end) as display:
            number = display.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def env(self):
        env = {"PATH": os.environ["PATH"], "HOME": os.path.join(self.work, "home"),
               "XDG_RUNTIME_DIR": os.path.join(self.work, "runtime"), "LANG": "C.UTF-8",
               "DISPLAY": self.display}
        # The fonts the tests choose (ctest sets it), with its cache in the build tree.
        if "FONTCONFIG_FILE" in os.environ:
            env["FONTCONFIG_FILE"] = os.environ["FONTCONFIG_FILE"]
        return env

    def run(self, *command):
        return subprocess.run(command, env=self.env(), check=True, capture_output=True, text=True).stdout

    def keys(self, *keys):
        self.run("xdotool", "key", "--delay", "40", *keys)

    def type(self, text):
        self.run("xdotool", "type", "--delay", "40", text)

    def windows(self, name):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=self.env(),
                               capture_output=True, text=True).stdout.split()
        return found

    def focus(self, window):
        self.run("xdotool", "windowfocus", "--sync", window)

    def clipboard(self):
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env(),
                                capture_output=True, timeout=5)
        return result.stdout.decode("utf-8", "replace") if result.returncode == 0 else None

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def drive(desktop, session):
    main = wait_for(lambda: desktop.windows("^Orlaveta "), START, "the main window")[0]
    desktop.focus(main)

    # The composer has the focus at start: type into its preview, Tab over to its copy button.
    desktop.type("Pepe ")
    desktop.keys(*["Tab"] * 7, "space")
    wait_for(lambda: desktop.clipboard() == "Pepe ", WAIT, 'the composer\'s "Pepe " on the clipboard')

    # The copy gives the focus back to the composer; eight Tabs on is the nick field. Three more
    # reach the style, the arrow selects "Tipo 2", two more reach "Crear adorno", which gives the
    # focus back to the nick; six Tabs from there is its copy button.
    desktop.keys(*["Tab"] * 8)
    desktop.type("Pepe")
    desktop.keys(*["Tab"] * 3, "Right", "Tab", "Tab", "space")
    desktop.keys(*["Tab"] * 6, "space")
    wait_for(lambda: " þèÞè " in (desktop.clipboard() or ""), WAIT, "the quick nick in Tipo 2 on the clipboard")

    # "Ayuda" > "Acerca de...", closed with Enter on "Aceptar".
    desktop.keys("alt+y", "a")
    about = wait_for(lambda: desktop.windows("^Orlaveta$"), WAIT, "the About box")[0]
    desktop.focus(about)
    desktop.keys("Return")
    wait_for(lambda: not desktop.windows("^Orlaveta$"), WAIT, "the About box to close")

    # "Archivo" > "Salir": the program ends by itself, and its keeper serves the copy on.
    desktop.focus(main)
    desktop.keys("alt+a", "s")
    wait_for(lambda: not desktop.windows("^Orlaveta "), START, "the program to end")
    wait_for(lambda: " þèÞè " in (desktop.clipboard() or ""), WAIT, "the keeper to serve the quick nick")
    # Another program copies: the keeper ends, and with it the traced session.
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=b"otro", env=desktop.env(), check=True)
    started = time.monotonic()
    try:
        session.wait(START)
    except subprocess.TimeoutExpired:
        raise RuntimeError(f'gave up after {time.monotonic() - started:.1f} s waiting for the traced session '
                           'to end after another program copied') from None


def fontconfig_caches():
    """The cache directories that the configuration FONTCONFIG_FILE names, if one is set."""
    if "FONTCONFIG_FILE" not in os.environ:
        return []
    with open(os.environ["FONTCONFIG_FILE"], encoding="utf-8") as configuration:
        return [directory.strip() for directory in
                re.findall(r"<cachedir>([^<]+)</cachedir>", configuration.read())]


def check_trace(trace, home, runtime, bus_path):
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


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    for tool in ("Xvfb", "xdotool", "xclip", "strace", "dbus-run-session"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing; scripts/deps.sh build test installs it")

    work = tempfile.mkdtemp(prefix="orlaveta-strace.")
    home, runtime = os.path.join(work, "home"), os.path.join(work, "runtime")
    os.mkdir(home, 0o700)
    os.mkdir(runtime, 0o700)
    trace, bus = os.path.join(work, "trace"), os.path.join(work, "bus")
    desktop = Desktop(work)
    try:
        session = subprocess.Popen(
            ["dbus-run-session", "--", "sh", "-c", 'echo "$DBUS_SESSION_BUS_ADDRESS" >"$0" && exec "$@"', bus,
             "strace", "-f", "-qq", "-o", trace, "-e", "trace=" + TRACED, program],
            env=desktop.env(), stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "program.log"), "w"),
            start_new_session=True)
        desktop.processes.append(session)
        try:
            drive(desktop, session)
        except Exception as error:
            fail(f"the session did not run as scripted: {error}")
        if session.poll() is None:
            fail('the program was still running after "Salir"')
            os.killpg(session.pid, signal.SIGTERM)
            session.wait(10)
        elif session.returncode != 0:
            fail(f"the program ended with status {session.returncode}")

        address = open(bus).read().strip()
        bus_path = re.search(r"(?:path|abstract)=([^,]+)", address)
        written, connected = check_trace(trace, home, runtime, bus_path.group(1) if bus_path else None)
        print(f"traced {sum(1 for _ in open(trace))} calls; written: {sorted(set(written)) or 'nothing'}; "
              f"connected to: {sorted(set(connected)) or 'nothing'}")
        # What is left in the private HOME says the same from the other side.
        for root, _, files in os.walk(home):
            for name in files:
                path = os.path.join(root, name)
                if not path.startswith(os.path.join(home, ".cache") + "/"):
                    fail("left a file in HOME: " + path)
    finally:
        desktop.stop()
        if FAILURES:
            print(open(os.path.join(work, "program.log")).read(), file=sys.stderr)
        shutil.rmtree(work, ignore_errors=True)
    if FAILURES:
        sys.exit(1)
    print("only the display and the session bus, and no file written outside the caches")


if __name__ == "__main__":
    main()
