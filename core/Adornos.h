#pragma once

#include "Texto.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace orlaveta {

inline constexpr std::size_t NumeroDeAdornos = 50;
inline constexpr std::size_t NumeroDeLetras = 64;

using TablaAdornos = std::array<Texto, NumeroDeAdornos>;
using TablaLetras = std::array<char32_t, NumeroDeLetras>;

// The ornament pairs: entry i of each table is the left and the right ornament of pair i.
const TablaAdornos& AdornosIzq();
const TablaAdornos& AdornosDer();

// The glyph style map: pair j turns the plain LetrasTipo1()[j] into the glyph LetrasTipo2()[j].
const TablaLetras& LetrasTipo1();
const TablaLetras& LetrasTipo2();

// A pair index from 0 to NumeroDeAdornos - 1, drawn uniformly from a generator seeded anew from the
// clock at every call, so that two presses of "Crear adorno" get independent draws.
std::size_t ElegirAdorno();
// The same draw from a given seed; ElegirAdorno() is this with the clock's nanoseconds.
std::size_t ElegirAdorno(std::uint64_t semilla);

// Left ornament, a space, the nick exactly as given, a space, right ornament.
Texto ComponerNick(std::size_t adorno, VistaTexto nick);

// Both keep the length; characters in neither table are left as they are.
Texto ConvertirATipo2(VistaTexto texto);
Texto ConvertirATipo1(VistaTexto texto);

} // namespace orlaveta
