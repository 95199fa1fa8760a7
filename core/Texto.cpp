/*
 * Backspace and validity check over whole code points, with no shared state.
 */
#include "Texto.h"

#include <algorithm>

namespace orlaveta {

TextoConCursor BorrarAntesDelCursor(Texto texto, std::size_t cursor)
{
    cursor = std::min(cursor, texto.size());
    // Without this return, cursor - 1 would wrap to the largest size_t and erase would throw.
    if (cursor == 0)
        return {std::move(texto), 0};
    texto.erase(cursor - 1, 1);
    return {std::move(texto), cursor - 1};
}

bool EsTextoValido(VistaTexto texto)
{
    return std::all_of(texto.begin(), texto.end(), EsCaracterValido);
}

} // namespace orlaveta
