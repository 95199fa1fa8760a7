"""The compositors of the desktops people run (GNOME Shell, KWin, sway), each started for a test as an
unprivileged user, with a HOME, a runtime directory and D-Bus buses of its own, and stopped again
by its process group.

GNOME Shell and sway refuse to run as root, and CI runs as root: run as root, the session runs as
"nobody" (setpriv), inside a mount namespace of its own (unshare) where /run/systemd is an empty
tmpfs, so that GNOME Shell does not look for logind. Run as another user, it runs as that user.
The test itself stays outside, on the suite's own buses, and reaches the session through its
sockets, which root may open whoever owns them.

    session = Sway("name")      # started; session.env is what a program started in it finds
    ...
    session.stop()
"""

import json
import os
import pwd
import shutil
import signal
import subprocess
import tempfile

from gi.repository import Gio, GLib

import desktop
from desktop import wait_for

# Both buses let the test (root) in beside the session's user.
_BUS = """<busconfig>
  <type>{kind}</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

# As the session's user: a system bus and a session bus of its own when asked for, then the
# compositor. $1 is the runtime directory, $2 "buses" or "none"; the rest is the compositor.
_AS_USER = r"""
runtime=$1 buses=$2
shift 2
if [ "$buses" = buses ]; then
    # Each ends with the compositor, this shell's process once it has exec'd.
    setpriv --pdeathsig TERM dbus-daemon --config-file="$runtime/../system.conf" --nofork --nopidfile &
    setpriv --pdeathsig TERM dbus-daemon --config-file="$runtime/../session.conf" --nofork --nopidfile &
    until [ -S "$runtime/system_bus" ] && [ -S "$runtime/session_bus" ]; do sleep 0.02; done
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$runtime/system_bus"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/session_bus"
fi
exec "$@"
"""

# As root, in the new mount namespace: no logind to be found. The mounts are made private first,
# so that the empty /run/systemd stays in this namespace. In a chroot "/" is no mount point and
# refuses that (so unshare is not asked to): there the mount that holds /run/systemd is made
# private, where one can be seen; where none can, the chroot's /run/systemd is its own and no
# systemd's, and stays as it is.
_IN_NAMESPACE = r"""
if [ -d /run/systemd ]; then
    if mount --make-rprivate / 2>/dev/null; then
        private=yes
    elif holder=$(findmnt -n -o TARGET -T /run/systemd) && [ -n "$holder" ]; then
        mount --make-rprivate "$holder" || exit 1
        private=yes
    fi
    if [ "${private:-}" = yes ]; then mount -t tmpfs -o mode=0755 tmpfs /run/systemd || exit 1; fi
fi
exec "$@"
"""


class Session:
    """A compositor running as an unprivileged user. `env` is what a program started in that
    session finds in its environment; `log_path` the compositor's output. `home_files` are
    written into its home, and `prepare` is called then, before the home is handed to the user."""

    def __init__(self, name, command, env=None, buses=False, home_files=None, prepare=None):
        self.name = name
        self.work = tempfile.mkdtemp(prefix=f"orlaveta-{name}-")
        os.chmod(self.work, 0o755)
        self.home = os.path.join(self.work, "home")
        self.runtime = os.path.join(self.work, "runtime")
        as_root = os.geteuid() == 0
        self.user = user = pwd.getpwnam("nobody") if as_root else pwd.getpwuid(os.getuid())
        for folder in (self.home, self.runtime):
            os.mkdir(folder, 0o700)
        for path, text in (home_files or {}).items():
            full = os.path.join(self.home, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as file:
                file.write(text)
        if prepare is not None:
            prepare()
        for kind in ("system", "session"):
            with open(os.path.join(self.work, f"{kind}.conf"), "w", encoding="utf-8") as file:
                file.write(_BUS.format(kind=kind, socket=os.path.join(self.runtime, f"{kind}_bus")))
        if as_root:
            for root, folders, files in os.walk(self.home):
                for entry in [root] + [os.path.join(root, f) for f in folders + files]:
                    os.chown(entry, user.pw_uid, user.pw_gid)
            os.chown(self.runtime, user.pw_uid, user.pw_gid)

        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home,
                       "XDG_RUNTIME_DIR": self.runtime, "LANG": "C.UTF-8", "USER": user.pw_name,
                       **(env or {})}
        command = [part.format(home=self.home) for part in command]
        launch = ["env", "-i", *(f"{k}={v}" for k, v in environment.items()),
                  "sh", "-c", _AS_USER, "sh", self.runtime, "buses" if buses else "none", *command]
        if as_root:
            launch = ["unshare", "--mount", "--propagation", "unchanged", "--", "sh", "-c", _IN_NAMESPACE, "sh",
                      *self.as_user(launch)]
        # A test killed outright takes its session with it: the compositor ends with this process.
        launch = ["setpriv", "--pdeathsig", "KILL", "--", *launch]
        self.log_path = os.path.join(desktop.OUTPUT, f"{name}.log")
        self._log = open(self.log_path, "wb")
        # A process group of its own, ended whole: the buses, the compositor and its Xwayland.
        self.process = subprocess.Popen(launch, stdout=self._log, stderr=subprocess.STDOUT, start_new_session=True)
        self._forget = desktop.watch(name, self.log_path, self.process)
        self.session_bus = f"unix:path={os.path.join(self.runtime, 'session_bus')}"
        self.env = {}

    def as_user(self, command):
        """A command to run as the session's user, as the programs the session starts run. It ends
        when its parent does (the signal set after the change of user, which clears it)."""
        if os.geteuid() != 0:
            return list(command)
        return ["setpriv", f"--reuid={self.user.pw_uid}", f"--regid={self.user.pw_gid}", "--clear-groups",
                "--pdeathsig", "TERM", "--", *command]

    def running(self):
        return self.process.poll() is None

    def wait(self, condition, what, timeout=desktop.START):
        """wait_for, given up at once when the compositor has ended."""
        def check():
            if not self.running():
                raise AssertionError(f"{self.name} ended with status {self.process.returncode}")
            return condition()
        try:
            return wait_for(check, what, timeout)
        except AssertionError:
            if not self.running():
                raise AssertionError("\n".join([f"{self.name} ended with status {self.process.returncode} "
                                                f"while waiting for {what}"] + desktop.what_was_seen())) from None
            raise

    def stop(self):
        self._forget()
        if self.running():
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=desktop.WAIT)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait(timeout=desktop.WAIT)
        # What is left of the group (a bus whose parent went first).
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self._log.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def copy_out(self, path, name):
        """A file the session's user wrote, kept in the test's output folder."""
        target = os.path.join(desktop.OUTPUT, name)
        shutil.copyfile(path, target)
        return target


# -- GNOME Shell ---------------------------------------------------------------------------------

# Turns on the shell's unsafe mode, without which org.gnome.Shell.Eval evaluates nothing.
_UNSAFE = "unsafe-mode@tests.orlaveta"
_EXTENSION = {
    f".local/share/gnome-shell/extensions/{_UNSAFE}/metadata.json": json.dumps(
        {"uuid": _UNSAFE, "name": "Unsafe mode for the tests", "description": "Lets the tests use Eval.",
         "shell-version": ["43"]}),
    f".local/share/gnome-shell/extensions/{_UNSAFE}/extension.js":
        "function init() {}\nfunction enable() { global.context.unsafe_mode = true; }\nfunction disable() {}\n",
    # Read by GSETTINGS_BACKEND=keyfile: the extension on, and no lock screen notice over the windows.
    ".config/glib-2.0/settings/keyfile":
        f"[org/gnome/shell]\nenabled-extensions=['{_UNSAFE}']\nwelcome-dialog-last-shown-version='99'\n\n"
        "[org/gnome/desktop/lockdown]\ndisable-lock-screen=true\n",
}


# Starts an X server (Xvfb) as the session's user, lets the test's programs (root's) in, and runs
# the window manager ($@) on it.
_ON_XVFB = """#!/bin/sh
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$XDG_RUNTIME_DIR/display" &
until [ -s "$XDG_RUNTIME_DIR/display" ]; do sleep 0.02; done
export DISPLAY=:$(head -n 1 "$XDG_RUNTIME_DIR/display")
xhost +si:localuser:root
exec "$@"
"""


def _executable(path):
    os.chmod(path, 0o755)


class GnomeShell(Session):
    """GNOME Shell 43 as Debian 12's default session runs it (mutter on Wayland, Xwayland for X
    clients), headless on one virtual monitor; or, with `x11`, as its session on X11 runs it, as the
    window manager and compositor of an X server (Xvfb here). `eval` runs JavaScript in the shell."""

    WIDTH, HEIGHT = 1280, 800

    def __init__(self, name="gnome-shell", x11=False):
        self._bus = None
        files = dict(_EXTENSION)
        if x11:
            files["bin/on-xvfb"] = _ON_XVFB
            command = ["{home}/bin/on-xvfb", "gnome-shell", "--x11", "--replace"]
        else:
            command = ["gnome-shell", "--headless", "--wayland", "--wayland-display", "wayland-orlaveta",
                       "--virtual-monitor", f"{self.WIDTH}x{self.HEIGHT}"]
        super().__init__(name, command, env={"GSETTINGS_BACKEND": "keyfile", "NO_AT_BRIDGE": "1"}, buses=True,
                         home_files=files,
                         prepare=lambda: x11 and _executable(os.path.join(self.home, "bin", "on-xvfb")))
        try:
            self.wait(lambda: self._eval_or_none("global.context.unsafe_mode") is True,
                      "GNOME Shell to answer Eval in unsafe mode")
            # It starts in the overview; a session is used from the desktop. Told to leave it while
            # it still starts up, the shell may show it all the same once it has started: told
            # again until it has started and the overview is closed.
            self.wait(lambda: self.eval("if (Main.overview.visible && !Main.overview.animationInProgress) "
                                        "Main.overview.hide(); "
                                        "!Main.layoutManager._startingUp && !Main.overview.visible "
                                        "&& !Main.overview.animationInProgress"),
                      "the overview to close")
            display, xauthority = self.eval('[GLib.getenv("DISPLAY"), GLib.getenv("XAUTHORITY")]')
            # What GNOME's session manager hands every program it starts.
            self.env = {"XDG_RUNTIME_DIR": self.runtime, "DISPLAY": display, "XDG_CURRENT_DESKTOP": "GNOME",
                        "XDG_SESSION_TYPE": "x11" if x11 else "wayland"}
            if xauthority:
                self.env["XAUTHORITY"] = xauthority
            if not x11:
                self.env["WAYLAND_DISPLAY"] = "wayland-orlaveta"
            self.eval("""(() => {
                const seat = Clutter.get_default_backend().get_default_seat();
                global._orlavetaKeyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
                global._orlavetaPointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
                return true; })()""")
        except BaseException:
            self.stop()
            raise

    def _eval_or_none(self, script):
        try:
            return self.eval(script)
        except (AssertionError, GLib.Error):
            self._bus = None
            return None

    def _call(self, path, interface, method, arguments):
        if self._bus is None:
            self._bus = Gio.DBusConnection.new_for_address_sync(
                self.session_bus, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        return self._bus.call_sync("org.gnome.Shell", path, interface, method, arguments, None,
                                   Gio.DBusCallFlags.NONE, int(desktop.WAIT * 1000), None).unpack()

    def eval(self, script):
        """The JSON value of a JavaScript expression evaluated in the shell (imports: Clutter,
        GLib, Meta, St, Main)."""
        prelude = "const { Clutter, GLib, Meta, St } = imports.gi; const Main = imports.ui.main; "
        done, text = self._call("/org/gnome/Shell", "org.gnome.Shell", "Eval",
                                GLib.Variant("(s)", (prelude + script,)))
        desktop.last_read("org.gnome.Shell.Eval " + script[:200], text)
        assert done, f"Eval failed: {text}"
        return json.loads(text) if text else None

    def windows(self, pid):
        """The program's windows as mutter sees them (its menus and tooltips left out)."""
        return self.eval(f"""global.display.list_all_windows().filter(w => w.get_pid() == {pid}
                && [Meta.WindowType.NORMAL, Meta.WindowType.DIALOG, Meta.WindowType.MODAL_DIALOG]
                    .includes(w.get_window_type())).map(w => {{
            const f = w.get_frame_rect(); const parent = w.get_transient_for();
            return {{id: w.get_id(), pid: w.get_pid(), title: w.get_title(), x11: w.get_client_type() == Meta.WindowClientType.X11,
                     type: w.get_window_type(), frame: [f.x, f.y, f.width, f.height],
                     maximized: w.get_maximized(), can_maximize: w.can_maximize(),
                     can_minimize: w.can_minimize(), minimized: w.minimized, hidden: w.is_hidden(),
                     focus: w.has_focus(), decorated: w.decorated,
                     transient_for: parent ? parent.get_title() : null}}; }})""")

    def window(self, pid, title):
        """The program's window titled `title`. A menu Qt opens for no input event (through
        accessibility) cannot be a Wayland popup, and comes as a window with the title of the
        window it belongs to, which this leaves out."""
        found = [w for w in self.windows(pid) if w["title"] == title and w["transient_for"] != title]
        return found[0] if len(found) == 1 else None

    def on_window(self, window, action):
        """Runs `action` (JavaScript statements with `w`, the Meta.Window) on one of the program's
        windows; gives what they return."""
        return self.eval(f"""(() => {{ const w = global.display.list_all_windows().find(w => w.get_id() == {window["id"]});
                             {action}; }})()""")

    def work_area(self):
        return self.eval("(() => { const a = Main.layoutManager.getWorkAreaForMonitor(0); "
                         "return [a.x, a.y, a.width, a.height]; })()")

    def key(self, *combinations):
        """Key presses through a virtual keyboard, as xdotool names them ("alt+y", "Return")."""
        names = {"alt": "Alt_L", "ctrl": "Control_L", "shift": "Shift_L", "super": "Super_L"}
        for combination in combinations:
            keys = [names.get(k, k) for k in combination.split("+")]
            self.eval(f"""(() => {{ const t = GLib.get_monotonic_time(), k = global._orlavetaKeyboard;
                const keys = {json.dumps(keys)}.map(n => Clutter["KEY_" + n]);
                keys.forEach(s => k.notify_keyval(t, s, Clutter.KeyState.PRESSED));
                keys.reverse().forEach(s => k.notify_keyval(t, s, Clutter.KeyState.RELEASED));
                return true; }})()""")

    def click(self, x, y, times=1):
        self.eval(f"""(() => {{ const p = global._orlavetaPointer; let t = GLib.get_monotonic_time();
            p.notify_absolute_motion(t, {x}, {y});
            for (let i = 0; i < {times}; i++) {{
                p.notify_button(t += 20000, Clutter.BUTTON_PRIMARY, Clutter.ButtonState.PRESSED);
                p.notify_button(t += 20000, Clutter.BUTTON_PRIMARY, Clutter.ButtonState.RELEASED); }}
            return true; }})()""")

    def clipboard(self):
        """The clipboard's text as Wayland clients get it, or None while it holds none."""
        self.eval("""(() => { global._orlavetaClipboard = undefined;
            St.Clipboard.get_default().get_text(St.ClipboardType.CLIPBOARD, (c, text) => {
                global._orlavetaClipboard = text; }); return true; })()""")
        return self.wait(lambda: self.eval("global._orlavetaClipboard !== undefined") and [
            self.eval("global._orlavetaClipboard")], "the shell to read the clipboard", desktop.WAIT)[0]

    def set_clipboard(self, text):
        self.eval(f"St.Clipboard.get_default().set_text(St.ClipboardType.CLIPBOARD, {json.dumps(text)}), true")

    def screenshot(self, rect, name):
        """A picture of a rectangle of the screen, kept in the test's output folder."""
        path = os.path.join(self.runtime, "screenshot.png")
        done, written = self._call("/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot", "ScreenshotArea",
                                   GLib.Variant("(iiiibs)", (*rect, False, path)))
        assert done, f"no screenshot of {rect}"
        return self.copy_out(written, name)


# -- sway ------------------------------------------------------------------------------------------

class Sway(Session):
    """sway 1.7 on wlroots' headless backend, with Xwayland. `msg` runs swaymsg."""

    WIDTH, HEIGHT = 1280, 800

    def __init__(self, name="sway"):
        config = (f"output HEADLESS-1 resolution {self.WIDTH}x{self.HEIGHT}\n"
                  "xwayland enable\n"
                  # Xwayland lets in the user it runs as, and the test runs its programs as root.
                  "exec xhost +si:localuser:root && "
                  # What sway hands every program it starts, for the test to start its own with.
                  'env -0 > "$XDG_RUNTIME_DIR/environment.tmp" && '
                  'mv "$XDG_RUNTIME_DIR/environment.tmp" "$XDG_RUNTIME_DIR/environment"\n')
        super().__init__(name, ["sway", "--config", "{home}/.config/sway/config"],
                         env={"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"},
                         home_files={".config/sway/config": config})
        try:
            path = os.path.join(self.runtime, "environment")
            self.wait(lambda: os.path.exists(path), "sway to start its first program")
            with open(path, "rb") as file:
                given = dict(entry.split("=", 1) for entry in file.read().decode().split("\0") if "=" in entry)
            self.env = {k: given[k] for k in ("XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "DISPLAY", "SWAYSOCK")
                        if k in given}
            # A keyboard on the seat from the start, as any session has: without one, sway gives a
            # new window no keyboard focus, and Qt never takes it for active. wtype's virtual
            # keyboard stays while wtype waits (an hour) before typing anything.
            self._keyboard = self.start_wayland("wtype", "-s", "3600000", " ")
            self.wait(lambda: self.msg(kind="get_seats")[0]["capabilities"] & 2, "the keyboard on sway's seat")
        except BaseException:
            self.stop()
            raise

    def stop(self):
        keyboard = getattr(self, "_keyboard", None)
        if keyboard is not None and keyboard.poll() is None:
            keyboard.kill()
            keyboard.wait(timeout=desktop.WAIT)
        super().stop()

    def msg(self, *arguments, kind=None):
        output = desktop.run("swaymsg", "-s", self.env["SWAYSOCK"], "-r", *(["-t", kind] if kind else []),
                             *arguments)
        return json.loads(output) if output.strip() else None

    def nodes(self, pid):
        """The program's windows in sway's tree."""
        found = []

        def walk(node):
            if node.get("pid") == pid:
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(self.msg(kind="get_tree"))
        return found

    def node(self, pid, title):
        found = [n for n in self.nodes(pid) if n.get("name") == title]
        return found[0] if len(found) == 1 else None

    def _wayland_env(self):
        return dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.env["WAYLAND_DISPLAY"])

    def wayland(self, *command):
        """A Wayland tool (wtype, wl-paste, grim) run against the session: its status and output."""
        return desktop.output_of(*command, env=self._wayland_env())

    def clipboard(self):
        """The clipboard's text as Wayland clients get it (wl-paste, through wlroots' data
        control), or None while it holds none."""
        status, text = self.wayland("wl-paste", "--no-newline")
        return text.decode("utf-8", "replace") if status == 0 else None

    def offer_clipboard(self, text):
        """Puts `text` on the clipboard from a Wayland client (wl-copy), which keeps offering it
        until the caller ends it."""
        return self.start_wayland("wl-copy", "--foreground", text)

    def start_wayland(self, *command):
        """A Wayland client that keeps running (wl-copy --foreground), for the caller to end; it ends
        with the test all the same."""
        return subprocess.Popen(["setpriv", "--pdeathsig", "KILL", "--", *command], env=self._wayland_env(),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def key(self, *combinations):
        """Key presses through wtype's virtual keyboard, named as xdotool names them."""
        for combination in combinations:
            *modifiers, name = combination.split("+")
            # Each wtype is a new virtual keyboard, and a client loses the first key after a new
            # keymap: a Shift first, which types nothing.
            arguments = ["-k", "Shift_L"]
            for modifier in modifiers:
                arguments += ["-M", modifier]
            arguments += ["-k", name] if len(name) > 1 else [name]
            for modifier in modifiers:
                arguments += ["-m", modifier]
            status, _ = self.wayland("wtype", *arguments)
            assert status == 0, f"wtype {' '.join(arguments)} failed"

    def type_text(self, text):
        status, _ = self.wayland("wtype", "-k", "Shift_L", text)
        assert status == 0, f"wtype {text!r} failed"

    def screenshot(self, rect, name):
        x, y, width, height = rect
        path = os.path.join(desktop.OUTPUT, name)
        status, _ = self.wayland("grim", "-g", f"{x},{y} {width}x{height}", path)
        assert status == 0, f"grim failed for {name}"
        return path


# -- KWin --------------------------------------------------------------------------------------

# Run by KWin once its Wayland and X servers are up, as the first program of the session: lets
# the test's programs (root's) into Xwayland and leaves what KWin hands its programs for the test.
# KWin ends the session when this program ends, so it lasts as long as the session's folder: the
# test removes that once it has stopped KWin, whose process group this program has left.
_KWIN_STARTED = """#!/bin/sh
xhost +si:localuser:root
env -0 > "$XDG_RUNTIME_DIR/environment.tmp" && mv "$XDG_RUNTIME_DIR/environment.tmp" "$XDG_RUNTIME_DIR/environment"
while [ -d "$XDG_RUNTIME_DIR" ]; do sleep 1; done
"""


class KWin(Session):
    """KDE Plasma 5.27's compositor, kwin_wayland, on its virtual backend, with Xwayland; or, with
    `x11`, kwin_x11 as the window manager and compositor of an X server (Xvfb here), as Plasma's
    session on X11 runs it. `eval` runs a KWin script.

    Debian gives kwin_wayland the file capability CAP_SYS_RESOURCE, which a container may refuse
    to raise, so that it does not start at all: it runs from a copy without the capability (only
    a raised limit on locked memory is lost). The copy keeps its name, by which Qt finds KWin's
    own platform plugin."""

    WIDTH, HEIGHT = 1280, 800

    def __init__(self, name="kwin", x11=False):
        self._bus = None
        self._answers = 0
        self.x11 = x11
        if x11:
            command = ["{home}/bin/on-xvfb", "kwin_x11", "--replace"]
            files = {"bin/on-xvfb": _ON_XVFB}
        else:
            command = ["{home}/bin/kwin_wayland", "--virtual", "--xwayland", "--no-lockscreen",
                       "--socket", "wayland-orlaveta", "--width", str(self.WIDTH), "--height", str(self.HEIGHT),
                       "--", "{home}/bin/started"]
            files = {"bin/started": _KWIN_STARTED}
        super().__init__(name, command,
                         # A script's print() goes to the log, where eval reads its answer.
                         env={"QT_LOGGING_RULES": "kwin_scripting=true", "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS": "1"},
                         buses=True, home_files=files, prepare=self._prepare)
        try:
            if x11:
                path = os.path.join(self.runtime, "display")
                self.wait(lambda: os.path.exists(path) and open(path, encoding="ascii").read().strip(),
                          "Xvfb's display number")
                with open(path, encoding="ascii") as file:
                    self.env = {"XDG_RUNTIME_DIR": self.runtime, "DISPLAY": ":" + file.read().split()[0]}
            else:
                path = os.path.join(self.runtime, "environment")
                self.wait(lambda: os.path.exists(path), "KWin to start its first program")
                with open(path, "rb") as file:
                    given = dict(entry.split("=", 1) for entry in file.read().decode().split("\0") if "=" in entry)
                self.env = {k: given[k] for k in ("XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "DISPLAY") if given.get(k)}
            # What Plasma's session hands every program it starts.
            self.env.update(XDG_SESSION_TYPE="x11" if x11 else "wayland", XDG_CURRENT_DESKTOP="KDE",
                            KDE_FULL_SESSION="true", KDE_SESSION_VERSION="5")
            self.wait(lambda: self._eval_or_none("true") is True, "KWin to run a script")
        except BaseException:
            self.stop()
            raise

    def _prepare(self):
        folder = os.path.join(self.home, "bin")
        if self.x11:
            _executable(os.path.join(folder, "on-xvfb"))
            return
        # shutil.copy copies the mode bits and no extended attribute, the capability among them.
        shutil.copy("/usr/bin/kwin_wayland", folder)
        _executable(os.path.join(folder, "started"))

    def _call(self, path, interface, method, arguments, fds=None):
        if self._bus is None:
            self._bus = Gio.DBusConnection.new_for_address_sync(
                self.session_bus, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        if fds is not None:
            answer, _ = self._bus.call_with_unix_fd_list_sync(
                "org.kde.KWin", path, interface, method, arguments, None, Gio.DBusCallFlags.NONE,
                int(desktop.WAIT * 1000), fds, None)
            return answer.unpack()
        return self._bus.call_sync("org.kde.KWin", path, interface, method, arguments, None,
                                   Gio.DBusCallFlags.NONE, int(desktop.WAIT * 1000), None).unpack()

    def _eval_or_none(self, script):
        try:
            return self.eval(script, timeout=2)
        except (AssertionError, GLib.Error):
            self._bus = None
            return None

    def eval(self, script, timeout=desktop.WAIT):
        """The JSON value of a JavaScript expression run as a KWin script (with `workspace` and
        `KWin`). A script answers only through print(), which goes to KWin's log: the answer is read
        from there, by a mark of its own."""
        self._answers += 1
        mark = f"orlaveta-answer-{self._answers}"
        path = os.path.join(self.work, f"{mark}.js")
        with open(path, "w", encoding="utf-8") as file:
            file.write(f'print("{mark} " + JSON.stringify({script}));\n')
        os.chmod(path, 0o644)
        self._call("/Scripting", "org.kde.kwin.Scripting", "loadScript", GLib.Variant("(ss)", (path, mark)))
        # Read from where the log ends now: the answer comes after.
        start = os.path.getsize(self.log_path)
        try:
            self._call("/Scripting", "org.kde.kwin.Scripting", "start", None)

            def answer():
                with open(self.log_path, "rb") as log:
                    log.seek(start)
                    for line in log.read().decode("utf-8", "replace").splitlines():
                        if line.startswith(f"js: {mark} "):
                            return [line[len(mark) + 5:]]
                        if line.startswith(f"kwin_scripting: {path}:"):
                            return [None, line.strip()]
                return None
            text, *error = self.wait(answer, f"KWin's answer to {script[:200]!r}", timeout)
            if error:
                raise AssertionError(f"KWin's script failed: {error[0]}\nthe script: {script}")
        finally:
            self._call("/Scripting", "org.kde.kwin.Scripting", "unloadScript", GLib.Variant("(s)", (mark,)))
        desktop.last_read("KWin script " + script[:200], text)
        return json.loads(text) if text != "undefined" else None

    # Every window, and the active one: KWin 5's scripting calls them clients, KWin 6's windows.
    _WINDOWS = "(workspace.windowList ? workspace.windowList() : workspace.clientList())"
    ACTIVATE = 'if ("activeWindow" in workspace) workspace.activeWindow = w; else workspace.activeClient = w'

    def windows(self, pid):
        """The program's windows as KWin sees them (its menus and tooltips left out)."""
        # KWin's scripts are not told whether a window is maximised: a window is taken for
        # maximised in the directions it fills the area that maximising gives it. KWin 6's are not
        # told whether it is an X client either (windowId is gone): that is read from the X server.
        found = self.eval(f"""{self._WINDOWS}.filter(w => w.pid == {pid} && (w.normalWindow || w.dialog || w.utility))
            .map(w => {{ const f = w.frameGeometry, a = workspace.clientArea(KWin.MaximizeArea, w);
                return {{id: w.internalId.toString(), pid: w.pid, title: w.caption,
                         x11: w.windowId === undefined ? null : w.windowId > 0,
                         frame: [f.x, f.y, f.width, f.height],
                         maximized: (f.width == a.width ? 1 : 0) | (f.height == a.height ? 2 : 0),
                         utility: w.utility, modal: w.modal, can_maximize: w.maximizable, can_minimize: w.minimizable,
                         resizeable: w.resizeable, minimized: w.minimized, fullscreen: w.fullScreen,
                         focus: w.active, decorated: !w.noBorder,
                         transient_for: w.transientFor ? w.transientFor.caption : null}}; }})""")
        if any(window["x11"] is None for window in found):
            # All of them on one platform: an X client is one the X server's window manager lists.
            env = dict(os.environ, DISPLAY=self.env["DISPLAY"])
            x11 = any(desktop.x_property(w, "_NET_WM_PID", env).strip().endswith(f"= {pid}")
                      for w in desktop.x_client_list(env))
            for window in found:
                window["x11"] = x11
        return found

    def window(self, pid, title):
        """The program's window titled `title`."""
        found = [w for w in self.windows(pid) if w["title"] == title]
        return found[0] if len(found) == 1 else None

    def on_window(self, window, action):
        """Runs `action` (JavaScript statements with `w`, the window) on one of the program's
        windows; gives what they return."""
        return self.eval(f"""(() => {{ const w = {self._WINDOWS}.find(w => w.internalId.toString() == "{window["id"]}");
                             {action}; }})()""")

    def work_area(self):
        return self.eval("(() => { const a = workspace.clientArea(KWin.MaximizeArea, workspace.activeScreen, "
                         "workspace.currentDesktop); return [a.x, a.y, a.width, a.height]; })()")

    def _x11(self, *command):
        return desktop.run(*command, env=dict(os.environ, DISPLAY=self.env["DISPLAY"]))

    def key(self, *combinations):
        """Key presses through Xwayland's XTEST, which reach X clients (as real input, and only
        there)."""
        self._x11("xdotool", "key", "--delay", "50", *combinations)

    def type_text(self, text):
        self._x11("xdotool", "type", "--delay", "30", text)

    def click(self, x, y):
        # (Without --sync: Xwayland moves no pointer of the compositor, and xdotool would wait for it.)
        self._x11("xdotool", "mousemove", str(x), str(y), "click", "1")

    def _wayland_env(self):
        return dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.env["WAYLAND_DISPLAY"])

    def clipboard(self, x11=False):
        """The clipboard's text as another program of the session gets it: a Wayland client under
        kwin_wayland, an X client under kwin_x11 (or, with `x11`, under either)."""
        if self.x11 or x11:
            command, env = ["xclip", "-selection", "clipboard", "-o"], dict(os.environ, DISPLAY=self.env["DISPLAY"])
        else:
            command, env = ["wl-paste", "--no-newline"], self._wayland_env()
        status, text = desktop.output_of(*command, env=env)
        return text.decode("utf-8", "replace") if status == 0 else None

    def offer_clipboard(self, text):
        """Puts `text` on the clipboard from another program of the session, which keeps offering
        it until the caller ends it."""
        if not self.x11:
            return self.start_wayland("wl-copy", "--foreground", text)
        copier = subprocess.Popen(["setpriv", "--pdeathsig", "KILL", "--", "xclip", "-selection", "clipboard", "-quiet"],
                                  env=dict(os.environ, DISPLAY=self.env["DISPLAY"]), stdin=subprocess.PIPE,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        copier.stdin.write(text.encode())
        copier.stdin.close()
        return copier

    def start_wayland(self, *command):
        return subprocess.Popen(["setpriv", "--pdeathsig", "KILL", "--", *command], env=self._wayland_env(),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def screenshot(self, window, name):
        """A picture of a window with its frame, through KWin's ScreenShot2, kept in the test's
        output folder. KWin writes the pixels into a pipe and describes them in its answer."""
        read, write = os.pipe()
        try:
            fds = Gio.UnixFDList.new()
            fds.append(write)
            os.close(write)
            write = None
            info = self._call("/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureWindow",
                              GLib.Variant("(sa{sv}h)", (window["id"], {"include-decoration": GLib.Variant("b", True)}, 0)),
                              fds=fds)[0]
            del fds
            with os.fdopen(read, "rb") as pipe:
                read = None
                pixels = pipe.read()
        finally:
            for fd in (read, write):
                if fd is not None:
                    os.close(fd)
        # QImage::Format_ARGB32 and its premultiplied twin: BGRA in memory.
        width, height, stride = info["width"], info["height"], info["stride"]
        rows = b"".join(pixels[y * stride:y * stride + width * 4] for y in range(height))
        path = os.path.join(desktop.OUTPUT, name)
        subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "bgra:-", path], input=rows,
                       check=True)
        return path
