#pragma once

// The Spanish names a palette entry's characters are spoken with, generated at build time
// (cmake/nombres_hablados.py), sorted by code point.

#include <cstddef>
#include <iterator>
#include <string_view>

struct NombreHablado {
    char32_t caracter;
    std::u16string_view nombre;
};

extern const NombreHablado NombresHablados[];
extern const std::size_t NumeroDeNombresHablados;
