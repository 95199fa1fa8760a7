#include "Plataforma.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace orlaveta {

namespace {

std::string_view Valor(const LeerVariable& variable, const char* nombre)
{
    const char* valor = variable(nombre);
    return valor ? std::string_view(valor) : std::string_view();
}

char Minuscula(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// XDG_CURRENT_DESKTOP is a list separated by colons ("sway", "GNOME", "ubuntu:GNOME"), its names
// compared without regard to case.
bool NombraAlEscritorio(std::string_view lista, std::string_view nombre)
{
    for (;;) {
        const std::size_t fin = lista.find(':');
        const std::string_view entrada = lista.substr(0, fin);
        if (std::equal(entrada.begin(), entrada.end(), nombre.begin(), nombre.end(),
                [](char a, char b) { return Minuscula(a) == Minuscula(b); }))
            return true;
        if (fin == std::string_view::npos)
            return false;
        lista.remove_prefix(fin + 1);
    }
}

} // namespace

const char* PlataformaPreferida(const LeerVariable& variable)
{
    if (!Valor(variable, "QT_QPA_PLATFORM").empty())
        return nullptr;
    // Qt itself takes either for a Wayland session.
    const bool wayland
        = !Valor(variable, "WAYLAND_DISPLAY").empty() || Valor(variable, "XDG_SESSION_TYPE") == "wayland";
    if (!wayland || Valor(variable, "DISPLAY").empty())
        return nullptr;
    // sway names its socket to every program it starts.
    if (!Valor(variable, "SWAYSOCK").empty() || NombraAlEscritorio(Valor(variable, "XDG_CURRENT_DESKTOP"), "sway"))
        return nullptr;
    return "xcb;wayland";
}

} // namespace orlaveta
