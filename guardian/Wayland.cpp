// The Wayland side of the keeper: on compositors that offer wlroots' data-control protocol (sway,
// Wayfire, labwc, KWin), which keep nothing of a client that has gone, the text is served as a
// data-control source of the seat's selection.

#include "Wayland.h"

#include "Protocolo.h"

#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// What wl-copy and Qt offer for text, and the X11 names Xwayland asks for.
constexpr const char* Tipos[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "TEXT", "STRING"};
// A reader that takes nothing in this time is given up, so that it cannot hold the keeper.
constexpr int PlazoDeUnaEscrituraMs = 5000;

struct Estado {
    std::string utf8;
    wl_seat* asiento = nullptr;
    zwlr_data_control_manager_v1* control = nullptr;
    // The seat's selection as the compositor last said, and whether it has said it yet.
    zwlr_data_control_offer_v1* seleccion = nullptr;
    bool conocida = false;
    bool terminado = false;
};

void Global(void* datos, wl_registry* registro, uint32_t nombre, const char* interfaz, uint32_t)
{
    auto* estado = static_cast<Estado*>(datos);
    // The first seat: the one the program's copy was made on in every desktop there is.
    if (std::strcmp(interfaz, wl_seat_interface.name) == 0 && !estado->asiento)
        estado->asiento = static_cast<wl_seat*>(wl_registry_bind(registro, nombre, &wl_seat_interface, 1));
    else if (std::strcmp(interfaz, zwlr_data_control_manager_v1_interface.name) == 0)
        estado->control = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(registro, nombre, &zwlr_data_control_manager_v1_interface, 1));
}

void GlobalQuitado(void*, wl_registry*, uint32_t) { }

constexpr wl_registry_listener Registro = {Global, GlobalQuitado};

void Oferta(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) { }

void Seleccion(void* datos, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* oferta)
{
    auto* estado = static_cast<Estado*>(datos);
    if (estado->seleccion)
        zwlr_data_control_offer_v1_destroy(estado->seleccion);
    estado->seleccion = oferta;
    estado->conocida = true;
}

void Terminado(void* datos, zwlr_data_control_device_v1*)
{
    static_cast<Estado*>(datos)->terminado = true;
}

void SeleccionPrimaria(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) { }

constexpr zwlr_data_control_device_v1_listener Dispositivo = {Oferta, Seleccion, Terminado, SeleccionPrimaria};

// Writes the whole text to a reader, unless it stalls or goes away.
void Enviar(void* datos, zwlr_data_control_source_v1*, const char*, int32_t descriptor)
{
    const std::string_view texto = static_cast<Estado*>(datos)->utf8;
    ::fcntl(descriptor, F_SETFL, O_NONBLOCK);
    for (std::size_t enviados = 0; enviados < texto.size();) {
        pollfd espera = {descriptor, POLLOUT, 0};
        if (::poll(&espera, 1, PlazoDeUnaEscrituraMs) <= 0)
            break;
        const ssize_t escritos = ::write(descriptor, texto.data() + enviados, texto.size() - enviados);
        if (escritos < 0 && errno != EAGAIN && errno != EINTR)
            break;
        enviados += static_cast<std::size_t>(std::max<ssize_t>(escritos, 0));
    }
    ::close(descriptor);
}

void Cancelado(void* datos, zwlr_data_control_source_v1*)
{
    static_cast<Estado*>(datos)->terminado = true;
}

constexpr zwlr_data_control_source_v1_listener Fuente = {Enviar, Cancelado};

} // namespace

int ServirEnWayland(std::string utf8)
{
    const std::unique_ptr<wl_display, decltype(&wl_display_disconnect)> conexion(
        wl_display_connect(nullptr), wl_display_disconnect);
    if (!conexion)
        return guardian::NoPuede;
    wl_display* pantalla = conexion.get();
    Estado estado;
    estado.utf8 = std::move(utf8);
    wl_registry* registro = wl_display_get_registry(pantalla);
    wl_registry_add_listener(registro, &Registro, &estado);
    if (wl_display_roundtrip(pantalla) < 0 || !estado.asiento || !estado.control)
        return guardian::NoPuede;

    // The compositor says what the selection is as soon as the device exists: none means that
    // another client has cleared it since the program looked.
    zwlr_data_control_device_v1* dispositivo
        = zwlr_data_control_manager_v1_get_data_device(estado.control, estado.asiento);
    zwlr_data_control_device_v1_add_listener(dispositivo, &Dispositivo, &estado);
    while (!estado.conocida && !estado.terminado)
        if (wl_display_roundtrip(pantalla) < 0)
            return guardian::NoPuede;
    if (!estado.seleccion || estado.terminado)
        return guardian::YaNoEraSuyo;

    zwlr_data_control_source_v1* fuente = zwlr_data_control_manager_v1_create_data_source(estado.control);
    zwlr_data_control_source_v1_add_listener(fuente, &Fuente, &estado);
    for (const char* tipo : Tipos)
        zwlr_data_control_source_v1_offer(fuente, tipo);
    zwlr_data_control_device_v1_set_selection(dispositivo, fuente);
    if (wl_display_roundtrip(pantalla) < 0 || estado.terminado)
        return guardian::YaNoEraSuyo;
    if (!Desprenderse())
        return guardian::NoPuede;
    while (!estado.terminado && wl_display_dispatch(pantalla) >= 0) { }
    // What the compositor still sends (the new selection's offer) is taken in while the device
    // is there to take it: libwayland 1.21 leaks the offers it makes for a device already gone.
    wl_display_roundtrip(pantalla);
    if (estado.seleccion)
        zwlr_data_control_offer_v1_destroy(estado.seleccion);
    zwlr_data_control_source_v1_destroy(fuente);
    zwlr_data_control_device_v1_destroy(dispositivo);
    zwlr_data_control_manager_v1_destroy(estado.control);
    wl_seat_destroy(estado.asiento);
    wl_registry_destroy(registro);
    return guardian::Sirve;
}
