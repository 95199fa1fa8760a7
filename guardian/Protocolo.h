#pragma once

// What the program and its clipboard keeper (guardian) agree on. At quit the program starts the
// keeper with no arguments, only the environment below, and a pipe as standard input carrying one
// line, Cabecera followed by "<owner window> <bytes>\n" in decimal, and then exactly that many
// bytes of UTF-8 text. On X11 the keeper takes CLIPBOARD from that window if the window still owns
// it; the window SeleccionDeWayland says that the copy is the Wayland selection instead. It then
// leaves the program's process tree: the process the program started ends with one of the Salida
// codes, and its own child serves on.

#include <cstddef>
#include <string_view>

namespace guardian {

inline constexpr std::string_view Cabecera = "orlaveta-guardian 1 ";
// The header line can be no longer: two numbers and the separators.
inline constexpr std::size_t LargoMaximoDeCabecera = Cabecera.size() + 48;
// No X window has this id: the owner is the Wayland seat's selection.
inline constexpr unsigned SeleccionDeWayland = 0;
// The longest text the keeper takes: a number read from a pipe says nothing about the memory
// there is, and no nick comes near this.
inline constexpr std::size_t TextoMaximo = std::size_t {1} << 30;

enum Salida : int {
    // The selection is the keeper's, and its child serves it.
    Sirve = 0,
    // It could not serve: no display, or the system refused it a process.
    NoPuede = 1,
    // Not what the program sends: run by hand, a bad header, a text too long, cut short or not
    // UTF-8.
    Rechazado = 2,
    // Someone copied after the program: the newer copy stays, and the keeper has nothing to keep.
    YaNoEraSuyo = 3,
};

// The environment the program passes on, all the connection to the display reads (a sanitizer
// build keeps its options).
inline constexpr const char* Entorno[] = {"DISPLAY", "XAUTHORITY", "HOME", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
    "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"};

} // namespace guardian
