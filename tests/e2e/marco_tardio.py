"""A stand-in window manager that makes each window's frame known late: it takes the screen over
from the window manager running there (ICCCM's WM_S0), and when a window asks to be mapped it
first tells the window where it is (a synthetic ConfigureNotify), and only a while later frames
it (a border of 1 pixel, a title of 20), maps it and publishes _NET_FRAME_EXTENTS, with no
ConfigureNotify after. That is the order a loaded machine can give a real window manager's events:
the window's last move comes before its frame. Windows go where ICCCM puts them: the frame at the
requested place, or with StaticGravity the window itself. It keeps _NET_CLIENT_LIST and
_NET_ACTIVE_WINDOW, gives the input focus to the window last mapped or asked for, and back to the
one before when a window goes. Prints "ready" once it manages the screen.

Usage: marco_tardio.py (on $DISPLAY)
"""

import sys
import time

from Xlib import X, Xatom, Xutil, display, error
from Xlib.protocol import event

BORDER, TITLE = 1, 20
# How long the frame waits after the window has been told where it is: long enough for Qt to have
# taken in that move, on a loaded machine too.
LATE = 0.5


class Manager:
    def __init__(self):
        self.d = display.Display()
        self.root = self.d.screen().root
        self.atom = lambda name: self.d.intern_atom(name)
        self.frames = {}  # client window id -> frame window
        self.order = []  # the managed clients, the most recently focused last
        self._take_over()
        self.check = self.root.create_window(-1, -1, 1, 1, 0, X.CopyFromParent)
        self.check.change_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"), 8, b"marco_tardio")
        self.check.change_property(self.atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW, 32, [self.check.id])
        self.root.change_property(self.atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW, 32, [self.check.id])
        supported = [self.atom(n) for n in ("_NET_SUPPORTED", "_NET_CLIENT_LIST", "_NET_ACTIVE_WINDOW",
                                            "_NET_FRAME_EXTENTS", "_NET_SUPPORTING_WM_CHECK")]
        self.root.change_property(self.atom("_NET_SUPPORTED"), Xatom.ATOM, 32, supported)
        self._publish()
        self.d.sync()

    def _take_over(self):
        """WM_S0 from the window manager that has it, which then leaves; then the screen's redirect."""
        selection = self.atom("WM_S0")
        previous = self.d.get_selection_owner(selection)
        self.owner = self.root.create_window(-1, -1, 1, 1, 0, X.CopyFromParent)
        if previous != X.NONE:
            previous.change_attributes(event_mask=X.StructureNotifyMask)
        self.owner.set_selection_owner(selection, X.CurrentTime)
        self.d.sync()
        if previous != X.NONE:
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline:
                while self.d.pending_events():
                    e = self.d.next_event()
                    if e.type == X.DestroyNotify and e.window.id == previous.id:
                        previous = X.NONE
                        break
                if previous == X.NONE:
                    break
                time.sleep(0.02)
            else:
                sys.exit("marco_tardio: the window manager before did not leave")
        for _ in range(250):
            caught = error.CatchError(error.BadAccess)
            self.root.change_attributes(event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask,
                                        onerror=caught)
            self.d.sync()
            if not caught.get_error():
                return
            time.sleep(0.02)
        sys.exit("marco_tardio: another window manager still redirects the screen")

    def _publish(self):
        self.root.change_property(self.atom("_NET_CLIENT_LIST"), Xatom.WINDOW, 32, list(self.frames))
        active = self.order[-1] if self.order else X.NONE
        self.root.change_property(self.atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW, 32, [active])

    def _focus(self, window_id):
        if window_id in self.order:
            self.order.remove(window_id)
        self.order.append(window_id)
        self.d.create_resource_object("window", window_id).set_input_focus(
            X.RevertToPointerRoot, X.CurrentTime, onerror=error.CatchError(error.BadWindow, error.BadMatch))
        self._publish()

    def _tell(self, client, x, y, width, height):
        """A synthetic ConfigureNotify: where the window is on the screen."""
        client.send_event(event.ConfigureNotify(window=client, event=client, above_sibling=X.NONE,
                                                x=x, y=y, width=width, height=height, border_width=0,
                                                override=False), event_mask=X.StructureNotifyMask)

    def _static(self, client):
        hints = client.get_wm_normal_hints()
        return bool(hints and hints.flags & Xutil.PWinGravity and hints.win_gravity == X.StaticGravity)

    def map_request(self, client):
        if client.id in self.frames:
            client.map()
            return
        geometry = client.get_geometry()
        x, y, width, height = geometry.x, geometry.y, geometry.width, geometry.height
        # Where the window itself will be: at its place under StaticGravity, else inside a frame
        # whose corner is at its place.
        if not self._static(client):
            x, y = x + BORDER, y + TITLE
        self._tell(client, x, y, width, height)
        self.d.sync()
        time.sleep(LATE)
        frame = self.root.create_window(x - BORDER, y - TITLE, width + 2 * BORDER, height + TITLE + BORDER, 0,
                                        X.CopyFromParent, background_pixel=self.d.screen().black_pixel,
                                        event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        client.change_attributes(event_mask=X.StructureNotifyMask | X.PropertyChangeMask)
        client.reparent(frame, BORDER, TITLE)
        frame.map()
        client.map()
        client.change_property(self.atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL, 32, [BORDER, BORDER, TITLE, BORDER])
        self.frames[client.id] = frame
        self._focus(client.id)
        self.d.sync()

    def configure_request(self, e):
        client = e.window
        frame = self.frames.get(client.id)
        if frame is None:
            values = {}
            for flag, name in ((X.CWX, "x"), (X.CWY, "y"), (X.CWWidth, "width"), (X.CWHeight, "height")):
                if e.value_mask & flag:
                    values[name] = getattr(e, name)
            if values:
                client.configure(**values)
            return
        place = frame.get_geometry()
        inside = client.get_geometry()
        x, y = place.x + BORDER, place.y + TITLE
        width = e.width if e.value_mask & X.CWWidth else inside.width
        height = e.height if e.value_mask & X.CWHeight else inside.height
        static = self._static(client)
        if e.value_mask & X.CWX:
            x = e.x if static else e.x + BORDER
        if e.value_mask & X.CWY:
            y = e.y if static else e.y + TITLE
        frame.configure(x=x - BORDER, y=y - TITLE, width=width + 2 * BORDER, height=height + TITLE + BORDER)
        client.configure(width=width, height=height)
        self._tell(client, x, y, width, height)

    def gone(self, client, destroyed):
        """A window unmapped or destroyed: out of its frame (back on the screen where it was, as
        ICCCM withdraws a window), the frame gone, the focus to the window before."""
        frame = self.frames.pop(client.id, None)
        if frame is None:
            return
        if not destroyed:
            # (The window may be destroyed already, just after it was unmapped.)
            place = frame.get_geometry()
            client.reparent(self.root, place.x + BORDER, place.y + TITLE, onerror=error.CatchError(error.BadWindow))
        frame.destroy()
        if client.id in self.order:
            self.order.remove(client.id)
        if self.order:
            self._focus(self.order[-1])
        else:
            self._publish()

    def run(self):
        print("ready", flush=True)
        while True:
            e = self.d.next_event()
            try:
                if e.type == X.MapRequest:
                    self.map_request(e.window)
                elif e.type == X.ConfigureRequest:
                    self.configure_request(e)
                elif e.type in (X.UnmapNotify, X.DestroyNotify) and e.window.id in self.frames:
                    self.gone(e.window, e.type == X.DestroyNotify)
                elif e.type == X.ClientMessage and e.client_type == self.atom("_NET_ACTIVE_WINDOW"):
                    if e.window.id in self.frames:
                        self._focus(e.window.id)
                self.d.sync()
            except error.BadWindow:
                # A window gone before its turn came.
                pass


if __name__ == "__main__":
    Manager().run()
