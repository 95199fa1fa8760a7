// Keeps the text the program copied on the X CLIPBOARD after the program has quit, when no
// clipboard manager takes it over: owns the selection and answers for the text as ICCCM says,
// until another client takes the selection or the display goes away. Nothing else.
//
// Only the program starts it (app/Portapapeles.cpp), detached from it, with no arguments:
// - standard input is a pipe carrying the line "orlaveta-portapapeles 1 <bytes>\n" and then
//   exactly that many bytes of UTF-8 text;
// - standard output is a pipe on which one byte, once the selection is ours, tells the program
//   that it may quit.
// It opens nothing but the connection to the display.

#include "Xcb.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view Cabecera = "orlaveta-portapapeles 1 ";
// Once the selection has gone, a transfer in pieces whose requestor takes no piece in this time is
// given up.
constexpr int PlazoDeUnaEntregaMs = 5000;

[[noreturn]] void Rechazar(const char* motivo)
{
    std::fprintf(stderr, "%s: %s. Orlaveta lo arranca por sí mismo al salir; no se usa a mano.\n",
        program_invocation_short_name, motivo);
    std::exit(2);
}

bool EsTuberia(int descriptor)
{
    struct stat datos = {};
    return ::fstat(descriptor, &datos) == 0 && S_ISFIFO(datos.st_mode);
}

// The whole of standard input, or nothing when it is not what the program sends.
std::optional<std::string> LeerElTexto()
{
    std::string entrada;
    char bloque[65536];
    for (;;) {
        const ssize_t leidos = ::read(STDIN_FILENO, bloque, sizeof bloque);
        if (leidos == 0)
            break;
        if (leidos < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        entrada.append(bloque, static_cast<std::size_t>(leidos));
    }
    const std::size_t finDeLinea = entrada.find('\n');
    if (finDeLinea == std::string::npos || entrada.compare(0, Cabecera.size(), Cabecera) != 0)
        return std::nullopt;
    std::size_t bytes = 0;
    const char* numero = entrada.data() + Cabecera.size();
    const auto [fin, error] = std::from_chars(numero, entrada.data() + finDeLinea, bytes);
    if (error != std::errc() || fin != entrada.data() + finDeLinea || numero == fin)
        return std::nullopt;
    // A program that died while writing leaves a text cut short: better none than a wrong one.
    if (entrada.size() - finDeLinea - 1 != bytes)
        return std::nullopt;
    entrada.erase(0, finDeLinea + 1);
    return entrada;
}

// The code points of well-formed UTF-8 (no surrogates, no overlong forms), or nothing.
std::optional<std::vector<char32_t>> DecodificarUtf8(std::string_view texto)
{
    std::vector<char32_t> puntos;
    puntos.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        const auto primero = static_cast<unsigned char>(texto[i]);
        int siguen = 0;
        char32_t punto = 0;
        char32_t minimo = 0;
        if (primero < 0x80) {
            punto = primero;
        } else if ((primero & 0xE0) == 0xC0) {
            siguen = 1, punto = primero & 0x1F, minimo = 0x80;
        } else if ((primero & 0xF0) == 0xE0) {
            siguen = 2, punto = primero & 0x0F, minimo = 0x800;
        } else if ((primero & 0xF8) == 0xF0) {
            siguen = 3, punto = primero & 0x07, minimo = 0x10000;
        } else {
            return std::nullopt;
        }
        if (i + 1 + static_cast<std::size_t>(siguen) > texto.size())
            return std::nullopt;
        for (int k = 1; k <= siguen; ++k) {
            const auto byte = static_cast<unsigned char>(texto[i + static_cast<std::size_t>(k)]);
            if ((byte & 0xC0) != 0x80)
                return std::nullopt;
            punto = (punto << 6) | (byte & 0x3F);
        }
        if (punto < minimo || punto > 0x10FFFF || (punto >= 0xD800 && punto <= 0xDFFF))
            return std::nullopt;
        puntos.push_back(punto);
        i += 1 + static_cast<std::size_t>(siguen);
    }
    return puntos;
}

// ICCCM's STRING is ISO Latin-1 with only tab and newline of the control characters: the text in
// it, or nothing when some character does not fit.
std::optional<std::string> ComoLatin1(const std::vector<char32_t>& puntos)
{
    std::string latin1;
    latin1.reserve(puntos.size());
    for (char32_t punto : puntos) {
        const bool grafico = (punto >= 0x20 && punto < 0x7F) || (punto >= 0xA0 && punto <= 0xFF);
        if (!grafico && punto != '\t' && punto != '\n')
            return std::nullopt;
        latin1.push_back(static_cast<char>(punto));
    }
    return latin1;
}

// A transfer of a text too large for one request, in pieces, each written once the requestor has
// deleted the one before (ICCCM's INCR).
struct Entrega {
    xcb_window_t ventana;
    xcb_atom_t propiedad;
    xcb_atom_t tipo;
    const std::string* datos;
    std::size_t enviados = 0;
};

class Guardian {
public:
    Guardian(xcb_connection_t* conexion, xcb_screen_t* pantalla, std::string utf8, std::optional<std::string> latin1)
        : conexion(conexion)
        , utf8(std::move(utf8))
        , latin1(std::move(latin1))
    {
        ventana = xcb_generate_id(conexion);
        const uint32_t eventos = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(conexion, XCB_COPY_FROM_PARENT, ventana, pantalla->root, -1, -1, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventos);
        clipboard = Atomo(conexion, "CLIPBOARD");
        targets = Atomo(conexion, "TARGETS");
        multiple = Atomo(conexion, "MULTIPLE");
        timestamp = Atomo(conexion, "TIMESTAMP");
        utf8String = Atomo(conexion, "UTF8_STRING");
        text = Atomo(conexion, "TEXT");
        incr = Atomo(conexion, "INCR");
        atomPair = Atomo(conexion, "ATOM_PAIR");
        // The largest property a core request can write (its header is 24 bytes); larger texts go
        // in pieces of this size.
        pieza = xcb_get_setup(conexion)->maximum_request_length * 4u - 24u;
    }

    // Takes the CLIPBOARD, with a real time stamp as ICCCM asks: the one of a property change
    // on our own window.
    bool Adueniarse()
    {
        const xcb_atom_t marca = Atomo(conexion, "_ORLAVETA_PORTAPAPELES");
        xcb_change_property(conexion, XCB_PROP_MODE_APPEND, ventana, marca, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(conexion);
        while (Respuesta<xcb_generic_event_t> evento {xcb_wait_for_event(conexion)}) {
            if ((evento->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
                const auto* cambio = reinterpret_cast<xcb_property_notify_event_t*>(evento.get());
                if (cambio->window == ventana && cambio->atom == marca) {
                    desde = cambio->time;
                    break;
                }
            }
        }
        if (desde == XCB_CURRENT_TIME)
            return false;
        xcb_set_selection_owner(conexion, ventana, clipboard, desde);
        return Duenio(conexion, clipboard) == ventana;
    }

    // Serves the text until another client takes the selection or the display goes away. A
    // transfer in pieces that has started is finished first, so that its requestor is not left
    // waiting for the rest; one that stalls is given up.
    void Servir()
    {
        bool perdida = false;
        while (!perdida || !entregas.empty()) {
            Respuesta<xcb_generic_event_t> evento {xcb_poll_for_event(conexion)};
            if (!evento) {
                if (xcb_connection_has_error(conexion))
                    return;
                pollfd espera = {xcb_get_file_descriptor(conexion), POLLIN, 0};
                if (::poll(&espera, 1, perdida ? PlazoDeUnaEntregaMs : -1) == 0)
                    return;
                continue;
            }
            switch (evento->response_type & 0x7F) {
            case XCB_SELECTION_REQUEST:
                Responder(*reinterpret_cast<xcb_selection_request_event_t*>(evento.get()), perdida);
                break;
            case XCB_SELECTION_CLEAR:
                if (reinterpret_cast<xcb_selection_clear_event_t*>(evento.get())->selection == clipboard)
                    perdida = true;
                break;
            case XCB_PROPERTY_NOTIFY:
                Continuar(*reinterpret_cast<xcb_property_notify_event_t*>(evento.get()));
                break;
            case XCB_DESTROY_NOTIFY:
                Olvidar(reinterpret_cast<xcb_destroy_notify_event_t*>(evento.get())->window);
                break;
            default:
                break;
            }
            xcb_flush(conexion);
        }
    }

private:
    void Responder(const xcb_selection_request_event_t& pedido, bool perdida)
    {
        xcb_atom_t propiedad = pedido.property == XCB_ATOM_NONE ? pedido.target : pedido.property;
        const bool aTiempo = pedido.time == XCB_CURRENT_TIME || pedido.time >= desde;
        if (perdida || pedido.selection != clipboard || !aTiempo)
            propiedad = XCB_ATOM_NONE;
        else if (pedido.target == multiple)
            propiedad = pedido.property != XCB_ATOM_NONE && ConvertirVarios(pedido.requestor, propiedad)
                ? propiedad
                : xcb_atom_t {XCB_ATOM_NONE};
        else if (!Convertir(pedido.requestor, pedido.target, propiedad))
            propiedad = XCB_ATOM_NONE;

        xcb_selection_notify_event_t aviso = {};
        aviso.response_type = XCB_SELECTION_NOTIFY;
        aviso.time = pedido.time;
        aviso.requestor = pedido.requestor;
        aviso.selection = pedido.selection;
        aviso.target = pedido.target;
        aviso.property = propiedad;
        xcb_send_event(conexion, 0, pedido.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&aviso));
    }

    // One target into one property of the requestor; false when there is no such target.
    bool Convertir(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t propiedad)
    {
        if (target == targets) {
            std::vector<xcb_atom_t> lista = {targets, multiple, timestamp, utf8String, text};
            if (latin1)
                lista.push_back(XCB_ATOM_STRING);
            xcb_change_property(conexion, XCB_PROP_MODE_REPLACE, requestor, propiedad, XCB_ATOM_ATOM, 32,
                static_cast<uint32_t>(lista.size()), lista.data());
        } else if (target == timestamp) {
            xcb_change_property(conexion, XCB_PROP_MODE_REPLACE, requestor, propiedad, XCB_ATOM_INTEGER, 32, 1, &desde);
        } else if (target == utf8String || (target == text && !latin1)) {
            Escribir(requestor, propiedad, utf8String, utf8);
        } else if ((target == XCB_ATOM_STRING || target == text) && latin1) {
            Escribir(requestor, propiedad, XCB_ATOM_STRING, *latin1);
        } else {
            return false;
        }
        return true;
    }

    // MULTIPLE: the requestor's property lists pairs of target and property; a pair that cannot be
    // converted gets None for its target.
    bool ConvertirVarios(xcb_window_t requestor, xcb_atom_t propiedad)
    {
        const Respuesta<xcb_get_property_reply_t> pares(xcb_get_property_reply(
            conexion, xcb_get_property(conexion, 0, requestor, propiedad, atomPair, 0, 1024), nullptr));
        if (!pares || pares->format != 32 || pares->type != atomPair)
            return false;
        auto* atomos = static_cast<xcb_atom_t*>(xcb_get_property_value(pares.get()));
        const int cuantos = xcb_get_property_value_length(pares.get()) / 4;
        for (int i = 0; i + 1 < cuantos; i += 2) {
            if (atomos[i] == multiple || atomos[i + 1] == XCB_ATOM_NONE
                || !Convertir(requestor, atomos[i], atomos[i + 1]))
                atomos[i] = XCB_ATOM_NONE;
        }
        xcb_change_property(conexion, XCB_PROP_MODE_REPLACE, requestor, propiedad, atomPair, 32,
            static_cast<uint32_t>(cuantos), atomos);
        return true;
    }

    void Escribir(xcb_window_t requestor, xcb_atom_t propiedad, xcb_atom_t tipo, const std::string& datos)
    {
        if (datos.size() <= pieza) {
            xcb_change_property(conexion, XCB_PROP_MODE_REPLACE, requestor, propiedad, tipo, 8,
                static_cast<uint32_t>(datos.size()), datos.data());
            return;
        }
        // Watch the requestor's properties (and its end) before it can see the INCR and start.
        Olvidar(requestor, propiedad);
        const uint32_t eventos = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(conexion, requestor, XCB_CW_EVENT_MASK, &eventos);
        const auto total = static_cast<uint32_t>(std::min<std::size_t>(datos.size(), UINT32_MAX));
        xcb_change_property(conexion, XCB_PROP_MODE_REPLACE, requestor, propiedad, incr, 32, 1, &total);
        entregas.push_back({requestor, propiedad, tipo, &datos});
    }

    // The requestor has deleted the property: the next piece, and after the last one an empty one.
    void Continuar(const xcb_property_notify_event_t& cambio)
    {
        if (cambio.state != XCB_PROPERTY_DELETE)
            return;
        const auto entrega = std::find_if(entregas.begin(), entregas.end(),
            [&](const Entrega& e) { return e.ventana == cambio.window && e.propiedad == cambio.atom; });
        if (entrega == entregas.end())
            return;
        const std::size_t cuantos = std::min<std::size_t>(pieza, entrega->datos->size() - entrega->enviados);
        xcb_change_property(conexion, XCB_PROP_MODE_REPLACE, entrega->ventana, entrega->propiedad, entrega->tipo, 8,
            static_cast<uint32_t>(cuantos), entrega->datos->data() + entrega->enviados);
        entrega->enviados += cuantos;
        if (cuantos == 0)
            Olvidar(entrega->ventana, entrega->propiedad);
    }

    // Drops the transfers to a window (to one of its properties, or to all when it is gone), and
    // stops watching the window when none is left.
    void Olvidar(xcb_window_t requestor, xcb_atom_t propiedad = XCB_ATOM_NONE)
    {
        std::erase_if(entregas, [&](const Entrega& e) {
            return e.ventana == requestor && (propiedad == XCB_ATOM_NONE || e.propiedad == propiedad);
        });
        const bool quedan
            = std::any_of(entregas.begin(), entregas.end(), [&](const Entrega& e) { return e.ventana == requestor; });
        if (!quedan && propiedad != XCB_ATOM_NONE) {
            const uint32_t ninguno = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(conexion, requestor, XCB_CW_EVENT_MASK, &ninguno);
        }
    }

    xcb_connection_t* conexion;
    const std::string utf8;
    const std::optional<std::string> latin1;
    xcb_window_t ventana = XCB_WINDOW_NONE;
    xcb_timestamp_t desde = XCB_CURRENT_TIME;
    xcb_atom_t clipboard, targets, multiple, timestamp, utf8String, text, incr, atomPair;
    std::size_t pieza;
    std::vector<Entrega> entregas;
};

} // namespace

int main(int argc, char*[])
{
    // Nothing here is for a user to type: no arguments, and the program's pipes, not a terminal.
    if (argc != 1)
        Rechazar("no admite argumentos");
    if (::isatty(STDIN_FILENO) || !EsTuberia(STDIN_FILENO) || !EsTuberia(STDOUT_FILENO))
        Rechazar("espera el texto del programa por una tubería");
    std::optional<std::string> utf8 = LeerElTexto();
    if (!utf8 || utf8->empty())
        Rechazar("no ha recibido un texto del programa");
    const std::optional<std::vector<char32_t>> puntos = DecodificarUtf8(*utf8);
    if (!puntos)
        Rechazar("el texto recibido no es UTF-8");
    ::close(STDIN_FILENO);
    // Holds no directory of the program's.
    [[maybe_unused]] const int enLaRaiz = ::chdir("/");

    int numeroDePantalla = 0;
    xcb_connection_t* conexion = xcb_connect(nullptr, &numeroDePantalla);
    if (xcb_connection_has_error(conexion))
        return EXIT_FAILURE;
    xcb_screen_iterator_t pantallas = xcb_setup_roots_iterator(xcb_get_setup(conexion));
    for (int i = 0; i < numeroDePantalla && pantallas.rem > 0; ++i)
        xcb_screen_next(&pantallas);
    if (pantallas.rem == 0)
        return EXIT_FAILURE;

    Guardian guardian(conexion, pantallas.data, std::move(*utf8), ComoLatin1(*puntos));
    if (!guardian.Adueniarse())
        return EXIT_FAILURE;
    // The program waits for this byte before it quits.
    const char listo = '1';
    if (::write(STDOUT_FILENO, &listo, 1) != 1)
        return EXIT_FAILURE;
    ::close(STDOUT_FILENO);

    guardian.Servir();
    // A round trip before leaving: the server drops what it has not yet read of a client that
    // has gone, such as the empty piece that ends a transfer.
    std::free(xcb_get_input_focus_reply(conexion, xcb_get_input_focus(conexion), nullptr));
    xcb_disconnect(conexion);
    return EXIT_SUCCESS;
}
