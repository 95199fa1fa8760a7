#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orlaveta {

// Text as the program handles it: one element per character (a Unicode code point), so lengths,
// positions and carets count characters and no operation can split one.
using Texto = std::u32string;
using VistaTexto = std::u32string_view;

struct TextoConCursor {
    Texto texto;
    std::size_t cursor = 0;
};

// "Retroceder": removes the character just before the caret (or before the start of a selection,
// which itself stays) and moves the caret back by one. At the start of the text nothing changes.
// A caret past the end counts as standing at the end.
TextoConCursor BorrarAntesDelCursor(Texto texto, std::size_t cursor);

// A Unicode scalar value: no surrogate, nothing above U+10FFFF.
constexpr bool EsCaracterValido(char32_t c)
{
    return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF);
}

// True when every element is a Unicode scalar value. The program itself never needs to ask (its
// texts come from the toolkit's UTF-16, decoded to scalar values): the tests and the fuzz targets
// check with it that no step ever gives back anything else.
bool EsTextoValido(VistaTexto texto);

} // namespace orlaveta
