#pragma once

// The few xcb calls both the program's quit hand-over and the keeper make, each with its reply
// freed as xcb asks.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

struct Libera {
    void operator()(void* puntero) const { std::free(puntero); }
};
template <typename T> using Respuesta = std::unique_ptr<T, Libera>;

inline xcb_atom_t Atomo(xcb_connection_t* conexion, std::string_view nombre)
{
    const Respuesta<xcb_intern_atom_reply_t> respuesta(xcb_intern_atom_reply(
        conexion, xcb_intern_atom(conexion, 0, static_cast<uint16_t>(nombre.size()), nombre.data()), nullptr));
    return respuesta ? respuesta->atom : xcb_atom_t {XCB_ATOM_NONE};
}

inline xcb_window_t Duenio(xcb_connection_t* conexion, xcb_atom_t seleccion)
{
    const Respuesta<xcb_get_selection_owner_reply_t> respuesta(
        xcb_get_selection_owner_reply(conexion, xcb_get_selection_owner(conexion, seleccion), nullptr));
    return respuesta ? respuesta->owner : xcb_window_t {XCB_WINDOW_NONE};
}
