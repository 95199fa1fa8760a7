"""Compositors that refuse to run as root (sway), each started for a test as an unprivileged user
with a HOME and a runtime directory of its own, and stopped again by its process group.

CI runs as root: run as root, the compositor runs as "nobody" (setpriv), and no user is added to
the system. Run as another user, it runs as that user. The test itself stays outside and reaches
the session through its sockets, which root may open whoever owns them.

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

import desktop
from desktop import wait_for


class Session:
    """A compositor running as an unprivileged user. `env` is what a program started in that
    session finds in its environment; `log_path` the compositor's output."""

    def __init__(self, name, command, env=None, home_files=None):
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
        if as_root:
            for root, folders, files in os.walk(self.home):
                for entry in [root] + [os.path.join(root, f) for f in folders + files]:
                    os.chown(entry, user.pw_uid, user.pw_gid)
            os.chown(self.runtime, user.pw_uid, user.pw_gid)

        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home,
                       "XDG_RUNTIME_DIR": self.runtime, "LANG": "C.UTF-8", "USER": user.pw_name, **(env or {})}
        command = [part.format(home=self.home) for part in command]
        launch = ["env", "-i", *(f"{k}={v}" for k, v in environment.items()), *command]
        launch = self.as_user(launch)
        self.log_path = os.path.join(desktop.OUTPUT, f"{name}.log")
        self._log = open(self.log_path, "wb")
        # A process group of its own, ended whole: the compositor and its Xwayland.
        self.process = subprocess.Popen(launch, stdout=self._log, stderr=subprocess.STDOUT, start_new_session=True)
        self._forget = desktop.watch(name, self.log_path, self.process)
        self.env = {}

    def as_user(self, command):
        """A command to run as the session's user, as the programs the session starts run."""
        if os.geteuid() != 0:
            return list(command)
        return ["setpriv", f"--reuid={self.user.pw_uid}", f"--regid={self.user.pw_gid}", "--clear-groups", "--",
                *command]

    def running(self):
        return self.process.poll() is None

    def wait(self, condition, what, timeout=desktop.START):
        """wait_for, given up at once when the compositor has ended."""
        def check():
            if not self.running():
                raise AssertionError(f"{self.name} ended with status {self.process.returncode} while waiting "
                                     f"for {what}")
            return condition()
        return wait_for(check, what, timeout)

    def stop(self):
        self._forget()
        if self.running():
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=desktop.WAIT)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait(timeout=desktop.WAIT)
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self._log.close()
        shutil.rmtree(self.work, ignore_errors=True)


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
        except BaseException:
            self.stop()
            raise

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

    def wayland(self, *command):
        """A Wayland tool (wtype, wl-paste, wl-copy) run against the session; its status and output."""
        return desktop.output_of(*command, env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime,
                                                    WAYLAND_DISPLAY=self.env["WAYLAND_DISPLAY"]))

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
