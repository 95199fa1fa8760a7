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

// The length of the well-formed UTF-8 sequence that begins `bytes` (of which `tamano` are there),
// with its character in `caracter`; 0 when it is none: a stray continuation byte, a sequence cut
// short, an overlong form, an encoded surrogate or anything above U+10FFFF.
constexpr std::size_t SecuenciaUtf8(const unsigned char* bytes, std::size_t tamano, char32_t& caracter)
{
    if (tamano == 0)
        return 0;
    const unsigned char primero = bytes[0];
    std::size_t largo = 0;
    char32_t c = 0;
    char32_t minimo = 0;
    if (primero < 0x80)
        largo = 1, c = primero;
    else if ((primero & 0xE0) == 0xC0)
        largo = 2, c = primero & 0x1F, minimo = 0x80;
    else if ((primero & 0xF0) == 0xE0)
        largo = 3, c = primero & 0x0F, minimo = 0x800;
    else if ((primero & 0xF8) == 0xF0)
        largo = 4, c = primero & 0x07, minimo = 0x10000;
    else
        return 0;
    if (largo > tamano)
        return 0;
    for (std::size_t k = 1; k < largo; ++k) {
        if ((bytes[k] & 0xC0) != 0x80)
            return 0;
        c = c << 6 | (bytes[k] & 0x3F);
    }
    if (c < minimo || !EsCaracterValido(c))
        return 0;
    caracter = c;
    return largo;
}

} // namespace orlaveta
