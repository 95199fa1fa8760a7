// Which Qt platform the program asks for, in the sessions of the desktops people run and with what
// the user may have set: Qt's own rule (Wayland wherever WAYLAND_DISPLAY or XDG_SESSION_TYPE says
// so) turned to X11 where an X display is there, except under sway and where the user chose.

#include "Plataforma.h"

#include "Fila.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Entorno = std::map<std::string, std::string>;

// The leading string of a row builds the Fila base through its implicit constructor; the
// environment and the expected answer follow in member order, so a member added between them would
// shift what the rows initialise.
struct Caso : orlaveta::pruebas::Fila {
    // A name missing from the map counts as unset, while a name mapped to "" counts as set but
    // empty; the rows use both.
    Entorno entorno;
    // Empty: Qt's own choice.
    std::string plataforma;
};

class PlataformaPreferidaTest : public testing::TestWithParam<Caso> { };

TEST_P(PlataformaPreferidaTest, EligeSegunLaSesion)
{
    const Caso& caso = GetParam();
    // The lookup is passed in, so the rows decide the answers and the real session running the
    // tests does not. Its pointers lead into the row's own strings, which outlive the call.
    const char* plataforma = orlaveta::PlataformaPreferida([&](const char* nombre) -> const char* {
        // The map is const, so operator[] would not compile; find also keeps an absent name
        // distinct from an empty value.
        const auto encontrada = caso.entorno.find(nombre);
        return encontrada == caso.entorno.end() ? nullptr : encontrada->second.c_str();
    });
    // Building a std::string from a null pointer is undefined, so null becomes "" first, the value
    // a row uses for Qt's own choice.
    EXPECT_EQ(plataforma ? std::string(plataforma) : std::string(), caso.plataforma);
}

const Entorno Gnome = {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"},
    {"XDG_CURRENT_DESKTOP", "GNOME"}};

// Takes its base by value, so Gnome stays intact for the other rows. Changing XDG_CURRENT_DESKTOP
// to KDE still leaves four variables; adding QT_QPA_PLATFORM makes five.
Entorno Con(Entorno entorno, const Entorno& cambios)
{
    // Assignment through operator[] replaces a value already there; insert would keep "GNOME" in
    // the KDE row.
    for (const auto& [nombre, valor] : cambios)
        entorno[nombre] = valor;
    return entorno;
}

Entorno Sin(Entorno entorno, const char* nombre)
{
    // Erasing a name that is absent does nothing, so a misspelt one would silently leave the base
    // unchanged.
    entorno.erase(nombre);
    return entorno;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Casos, PlataformaPreferidaTest, testing::Values(
    Caso{"GnomeEnWayland",              Gnome,                                                   "xcb;wayland"},
    Caso{"GnomeDeUbuntu",               Con(Gnome, {{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}}),   "xcb;wayland"},
    Caso{"KdeEnWayland",                Con(Gnome, {{"XDG_CURRENT_DESKTOP", "KDE"}}),            "xcb;wayland"},
    Caso{"SinEscritorioNombrado",       Sin(Gnome, "XDG_CURRENT_DESKTOP"),                       "xcb;wayland"},
    Caso{"SoloElTipoDeSesion",          Sin(Gnome, "WAYLAND_DISPLAY"),                           "xcb;wayland"},
    Caso{"SoloElSocketDeWayland",       Sin(Gnome, "XDG_SESSION_TYPE"),                          "xcb;wayland"},
    Caso{"QtQpaPlatformVacia",          Con(Gnome, {{"QT_QPA_PLATFORM", ""}}),                   "xcb;wayland"},
    Caso{"ElUsuarioEligeWayland",       Con(Gnome, {{"QT_QPA_PLATFORM", "wayland"}}),            ""},
    Caso{"ElUsuarioEligeXcb",           Con(Gnome, {{"QT_QPA_PLATFORM", "xcb"}}),                ""},
    Caso{"ElUsuarioEligeOffscreen",     Con(Gnome, {{"QT_QPA_PLATFORM", "offscreen"}}),          ""},
    Caso{"WaylandSinXwayland",          Sin(Gnome, "DISPLAY"),                                   ""},
    Caso{"DisplayVacia",                Con(Gnome, {{"DISPLAY", ""}}),                           ""},
    Caso{"WaylandDisplayVaciaEnX11",    {{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, ""},
    Caso{"SesionX11",                   {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}, {"XDG_CURRENT_DESKTOP", "GNOME"}}, ""},
    Caso{"SwayPorSuSocket",             Con(Sin(Gnome, "XDG_CURRENT_DESKTOP"), {{"SWAYSOCK", "/run/user/1000/sway-ipc.sock"}}), ""},
    Caso{"SwayPorSuNombre",             Con(Gnome, {{"XDG_CURRENT_DESKTOP", "sway"}}),           ""},
    Caso{"SwayEnMayusculasEnUnaLista",  Con(Gnome, {{"XDG_CURRENT_DESKTOP", "wlroots:SWAY"}}),   ""},
    Caso{"UnNombreQueSoloEmpiezaPorSway", Con(Gnome, {{"XDG_CURRENT_DESKTOP", "swaylike"}}),     "xcb;wayland"},
    Caso{"NingunaPantalla",             {},                                                      ""}),
    testing::PrintToStringParamName());
// clang-format on

} // namespace
