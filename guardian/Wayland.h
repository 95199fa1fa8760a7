#pragma once

// The keeper's two sides: the X11 one in guardian.cpp, the Wayland one (wlroots' data-control
// protocol) in Wayland.cpp.

#include <string>

// Leaves the program's process tree once the selection is the keeper's (as guardian.cpp says).
bool Desprenderse();

// Takes the Wayland selection, if there is still one, and serves `utf8` as a data-control source
// until another client sets the selection or the compositor goes away; gives a guardian::Salida.
int ServirEnWayland(std::string utf8);
