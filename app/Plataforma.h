#pragma once

#include <functional>

namespace orlaveta {

// What the environment holds under a name, or null where it holds nothing (std::getenv).
using LeerVariable = std::function<const char*(const char*)>;

// The Qt platform the program asks for, as QT_QPA_PLATFORM would name it, or null to leave the
// choice to Qt (and to the user, whose QT_QPA_PLATFORM always wins).
//
// On a Wayland desktop that also offers an X display (Xwayland) the program runs as an X client:
// only there can it tell the desktop what its frames hold. Wayland's shell protocol has no way to
// leave minimise out of a dialog's title bar, and a client never learns that it was minimised, so a
// modal box minimised alone cannot be brought back; GNOME draws no frames for Wayland clients at
// all, and Qt's own then offers to maximise. Qt 5 did the same on GNOME. sway is the exception: it
// floats a window of fixed size, draws title bars without buttons and minimises nothing, and on
// X11 its tiling would force the window to the tile's size, which a Wayland client can refuse.
// Wayland stays the fallback, for an X display that cannot be reached.
const char* PlataformaPreferida(const LeerVariable& variable);

} // namespace orlaveta
