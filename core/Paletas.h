#pragma once

#include "Texto.h"

#include <vector>

namespace orlaveta {

using Paleta = std::vector<Texto>;

// The four palettes of the custom nick composer, in their own order (not sorted); an entry that
// occurs twice is two entries.
const Paleta& PaletaLetras();      // for each letter a-z: the lower-case letter, look-alikes, the capital
const Paleta& PaletaSimbolos();
const Paleta& PaletaEmoticonos();  // a backslash in an entry is the character itself
const Paleta& PaletaAdornos();     // ornament strings, mostly a left part followed by its mirror

} // namespace orlaveta
