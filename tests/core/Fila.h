// A row of a parameterised table that carries its own name. GoogleTest prints the row by that name,
// and testing::PrintToStringParamName() names the row's test after it: the name is written once.

#pragma once

#include <ostream>

namespace orlaveta::pruebas {

struct Fila {
    // Not explicit: a row is written {"Nombre", ...}, its name first.
    constexpr Fila(const char* nombre_)
        : nombre(nombre_)
    {
    }

    const char* nombre;
};

inline std::ostream& operator<<(std::ostream& os, const Fila& fila)
{
    return os << fila.nombre;
}

} // namespace orlaveta::pruebas
