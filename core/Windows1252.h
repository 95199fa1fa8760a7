#pragma once

#include "Texto.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace orlaveta {

// The character a Windows-1252 byte stands for. The five codes the code page leaves unassigned
// (81, 8D, 8F, 90, 9D) map to the C1 control of the same number, as Windows itself does.
char32_t DesdeWindows1252(unsigned char byte);
Texto DesdeWindows1252(std::string_view bytes);

// The program's tables are written in Windows-1252, the code page they were drawn in: the codes
// are the authority, the glyph beside each entry is for the reader. A table's entries, decoded.
template <std::size_t N> std::array<Texto, N> DesdeWindows1252(const char* const (&tabla)[N])
{
    std::array<Texto, N> textos;
    std::transform(std::begin(tabla), std::end(tabla), textos.begin(),
        [](const char* bytes) { return DesdeWindows1252(std::string_view(bytes)); });
    return textos;
}

} // namespace orlaveta
