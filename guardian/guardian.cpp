// Keeps the text the program copied on the X CLIPBOARD after the program has quit, when no
// clipboard manager takes it over: owns the selection and answers for the text as ICCCM says,
// until another client takes the selection or the display goes away. Nothing else.
//
// Only the program starts it (app/Portapapeles.cpp), as Protocolo.h says. It opens nothing but the
// connection to the display, and once it serves it holds nothing of the program's: not its
// standard streams, not its directory.

#include "Protocolo.h"
#include "Texto.h"
#include "Wayland.h"
#include "Xcb.h"

#include <xcb/xcb.h>
#include <xcb/xcb_aux.h>
#include <xcb/xcb_event.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Reloj = std::chrono::steady_clock;

// A transfer in pieces whose requestor takes no piece in this time is given up.
constexpr std::chrono::milliseconds PlazoDeUnaPieza {5000};

[[noreturn]] void Rechazar(const char* motivo)
{
    std::fprintf(stderr, "%s: %s. Orlaveta lo arranca por sí mismo al salir; no se usa a mano.\n",
        program_invocation_short_name, motivo);
    std::exit(guardian::Rechazado);
}

bool EsTuberia(int descriptor)
{
    struct stat datos = {};
    return ::fstat(descriptor, &datos) == 0 && S_ISFIFO(datos.st_mode);
}

// As many bytes as there are up to `cuantos`, fewer only at the end of the input.
std::size_t Leer(char* destino, std::size_t cuantos)
{
    std::size_t leidos = 0;
    while (leidos < cuantos) {
        const ssize_t parte = ::read(STDIN_FILENO, destino + leidos, cuantos - leidos);
        if (parte == 0)
            break;
        if (parte < 0) {
            if (errno == EINTR)
                continue;
            Rechazar("no ha podido leer el texto");
        }
        leidos += static_cast<std::size_t>(parte);
    }
    return leidos;
}

struct Entrada {
    xcb_window_t duenio;
    std::string utf8;
};

// The header first, one byte at a time so that nothing of the text is read before its length is
// known to be one the keeper takes; then exactly that many bytes, and the end of the input.
Entrada LeerLaEntrada()
{
    std::string cabecera;
    char byte = 0;
    while (cabecera.size() < guardian::LargoMaximoDeCabecera && Leer(&byte, 1) == 1 && byte != '\n')
        cabecera.push_back(byte);
    if (byte != '\n' || !cabecera.starts_with(guardian::Cabecera))
        Rechazar("no ha recibido la cabecera del programa");
    const char* numero = cabecera.data() + guardian::Cabecera.size();
    const char* fin = cabecera.data() + cabecera.size();
    Entrada entrada = {};
    std::size_t bytes = 0;
    const auto ventana = std::from_chars(numero, fin, entrada.duenio);
    if (ventana.ec != std::errc() || ventana.ptr == fin || *ventana.ptr != ' ')
        Rechazar("no ha recibido la cabecera del programa");
    const auto largo = std::from_chars(ventana.ptr + 1, fin, bytes);
    if (largo.ec != std::errc() || largo.ptr != fin || largo.ptr == ventana.ptr + 1)
        Rechazar("no ha recibido la cabecera del programa");
    if (bytes == 0)
        Rechazar("no ha recibido un texto del programa");
    if (bytes > guardian::TextoMaximo)
        Rechazar("el texto pasa de 1 GiB");
    entrada.utf8.resize(bytes);
    // A program that died while writing leaves a text cut short: better none than a wrong one.
    if (Leer(entrada.utf8.data(), bytes) != bytes || Leer(&byte, 1) != 0)
        Rechazar("el texto recibido no tiene la longitud anunciada");
    return entrada;
}

bool EsUtf8(std::string_view texto)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(texto.data());
    char32_t c = 0;
    for (std::size_t i = 0, largo = 0; i < texto.size(); i += largo)
        if ((largo = orlaveta::SecuenciaUtf8(bytes + i, texto.size() - i, c)) == 0)
            return false;
    return true;
}

// ICCCM's STRING is ISO Latin-1 with only tab and newline of the control characters.
struct Latin1 {
    bool cabe = true;
    // The text in Latin-1, left empty when it is all ASCII: then it is the UTF-8 itself, and no
    // second copy is kept.
    std::string texto;
};

// Checks that a text is well-formed UTF-8, and gives its Latin-1 form; nothing when it is not.
std::optional<Latin1> ComoLatin1(const std::string& utf8)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    Latin1 latin1;
    std::size_t caracteres = 0;
    bool ascii = true;
    for (std::size_t i = 0; i < utf8.size(); ++caracteres) {
        char32_t c = 0;
        const std::size_t largo = orlaveta::SecuenciaUtf8(bytes + i, utf8.size() - i, c);
        if (largo == 0)
            return std::nullopt;
        const bool grafico = (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF);
        latin1.cabe = latin1.cabe && (grafico || c == '\t' || c == '\n');
        ascii = ascii && c < 0x80;
        i += largo;
    }
    if (latin1.cabe && !ascii) {
        latin1.texto.reserve(caracteres);
        for (std::size_t i = 0; i < utf8.size();) {
            char32_t c = 0;
            i += orlaveta::SecuenciaUtf8(bytes + i, utf8.size() - i, c);
            latin1.texto.push_back(static_cast<char>(c));
        }
    }
    return latin1;
}

} // namespace

// Leaves the program's process tree, as a daemon does: first lets go of the program's streams and
// directory, then forks; the process the program started ends (the program reaps it) once the
// selection is the keeper's, and its child serves on in a session of its own.
bool Desprenderse()
{
    const int nulo = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nulo < 0)
        return false;
    for (const int estandar : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        ::dup2(nulo, estandar);
    ::close(nulo);
    [[maybe_unused]] const int enLaRaiz = ::chdir("/");
    const pid_t hijo = ::fork();
    if (hijo < 0)
        return false;
    if (hijo > 0)
        ::_exit(guardian::Sirve);
    ::setsid();
    return true;
}

namespace {

// A transfer of a text too large for one request, in pieces, each written once the requestor has
// deleted the one before (ICCCM's INCR).
struct Entrega {
    xcb_window_t ventana;
    xcb_atom_t propiedad;
    xcb_atom_t tipo;
    std::string_view datos;
    Reloj::time_point plazo;
    std::size_t enviados = 0;
};

class Guardian {
public:
    Guardian(xcb_connection_t* conexion, xcb_screen_t* pantalla, std::string utf8, Latin1 latin1)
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
        textPlain = Atomo(conexion, "text/plain");
        textPlainUtf8 = Atomo(conexion, "text/plain;charset=utf-8");
        incr = Atomo(conexion, "INCR");
        atomPair = Atomo(conexion, "ATOM_PAIR");
        // The largest property a core request can write (its header is 24 bytes); larger texts go
        // in pieces of this size.
        pieza = xcb_get_setup(conexion)->maximum_request_length * 4u - 24u;
    }

    // Takes the CLIPBOARD from the program's window, if that window still owns it, with a real time
    // stamp as ICCCM asks: the one of a property change on our own window. The server is grabbed
    // so that no other client can copy between the look and the take.
    guardian::Salida Adueniarse(xcb_window_t delPrograma)
    {
        const xcb_atom_t marca = Atomo(conexion, "_ORLAVETA_GUARDIAN");
        xcb_change_property(conexion, XCB_PROP_MODE_APPEND, ventana, marca, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(conexion);
        while (Respuesta<xcb_generic_event_t> evento {xcb_wait_for_event(conexion)}) {
            const auto* cambio = reinterpret_cast<xcb_property_notify_event_t*>(evento.get());
            if (XCB_EVENT_RESPONSE_TYPE(evento.get()) == XCB_PROPERTY_NOTIFY && cambio->window == ventana
                && cambio->atom == marca) {
                desde = cambio->time;
                break;
            }
        }
        if (desde == XCB_CURRENT_TIME)
            return guardian::NoPuede;
        xcb_grab_server(conexion);
        const bool suyo = Duenio(conexion, clipboard) == delPrograma;
        if (suyo)
            xcb_set_selection_owner(conexion, ventana, clipboard, desde);
        xcb_ungrab_server(conexion);
        if (!suyo)
            return guardian::YaNoEraSuyo;
        return Duenio(conexion, clipboard) == ventana ? guardian::Sirve : guardian::YaNoEraSuyo;
    }

    // Serves the text until another client takes the selection or the display goes away. A
    // transfer in pieces that has started is finished first, so that its requestor is not left
    // waiting for the rest; one whose requestor stops taking pieces is given up.
    void Servir()
    {
        bool perdida = false;
        while (!perdida || !entregas.empty()) {
            Respuesta<xcb_generic_event_t> evento {xcb_poll_for_event(conexion)};
            if (!evento) {
                if (xcb_connection_has_error(conexion))
                    return;
                pollfd espera = {xcb_get_file_descriptor(conexion), POLLIN, 0};
                ::poll(&espera, 1, EsperaHastaElPrimerPlazo());
                AbandonarLasVencidas();
                continue;
            }
            switch (XCB_EVENT_RESPONSE_TYPE(evento.get())) {
            case 0:
                Fallo(*reinterpret_cast<xcb_generic_error_t*>(evento.get()));
                break;
            case XCB_SELECTION_REQUEST:
                Responder(*reinterpret_cast<xcb_selection_request_event_t*>(evento.get()), perdida);
                break;
            case XCB_SELECTION_CLEAR: {
                // Only the server's word counts: any client can send a SelectionClear.
                const auto* aviso = reinterpret_cast<xcb_selection_clear_event_t*>(evento.get());
                if (!XCB_EVENT_SENT(evento.get()) && aviso->selection == clipboard && aviso->owner == ventana)
                    perdida = true;
                break;
            }
            case XCB_PROPERTY_NOTIFY:
                Continuar(*reinterpret_cast<xcb_property_notify_event_t*>(evento.get()));
                break;
            case XCB_DESTROY_NOTIFY:
                Olvidar(reinterpret_cast<xcb_destroy_notify_event_t*>(evento.get())->window);
                break;
            default:
                break;
            }
            AbandonarLasVencidas();
            xcb_flush(conexion);
        }
    }

private:
    void Responder(const xcb_selection_request_event_t& pedido, bool perdida)
    {
        xcb_atom_t propiedad = pedido.property == XCB_ATOM_NONE ? pedido.target : pedido.property;
        // The server's clock is 32 bits of milliseconds and wraps after 49.7 days: "not before we
        // took the selection" is a difference, not a comparison.
        const bool aTiempo
            = pedido.time == XCB_CURRENT_TIME || static_cast<int32_t>(static_cast<uint32_t>(pedido.time - desde)) >= 0;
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
            std::vector<xcb_atom_t> lista = {targets, multiple, timestamp, utf8String, text, textPlain, textPlainUtf8};
            if (latin1.cabe)
                lista.push_back(XCB_ATOM_STRING);
            xcb_change_property(conexion, XCB_PROP_MODE_REPLACE, requestor, propiedad, XCB_ATOM_ATOM, 32,
                static_cast<uint32_t>(lista.size()), lista.data());
        } else if (target == timestamp) {
            xcb_change_property(conexion, XCB_PROP_MODE_REPLACE, requestor, propiedad, XCB_ATOM_INTEGER, 32, 1, &desde);
        } else if (target == utf8String || (target == text && !latin1.cabe)) {
            Escribir(requestor, propiedad, utf8String, utf8);
        } else if (target == textPlain || target == textPlainUtf8) {
            // As Qt gives them: UTF-8, typed with the target itself.
            Escribir(requestor, propiedad, target, utf8);
        } else if ((target == XCB_ATOM_STRING || target == text) && latin1.cabe) {
            Escribir(requestor, propiedad, XCB_ATOM_STRING, latin1.texto.empty() ? utf8 : latin1.texto);
        } else {
            return false;
        }
        return true;
    }

    // MULTIPLE: the requestor's property lists pairs of target and property; a pair that cannot be
    // converted gets None for its target. A list longer than one request can write back is refused
    // whole rather than cut.
    bool ConvertirVarios(xcb_window_t requestor, xcb_atom_t propiedad)
    {
        const Respuesta<xcb_get_property_reply_t> pares(xcb_get_property_reply(
            conexion, xcb_get_property(conexion, 0, requestor, propiedad, atomPair, 0, pieza / 4), nullptr));
        if (!pares || pares->format != 32 || pares->type != atomPair || pares->bytes_after != 0)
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

    void Escribir(xcb_window_t requestor, xcb_atom_t propiedad, xcb_atom_t tipo, std::string_view datos)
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
        entregas.push_back({requestor, propiedad, tipo, datos, Reloj::now() + PlazoDeUnaPieza});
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
        const std::size_t cuantos = std::min<std::size_t>(pieza, entrega->datos.size() - entrega->enviados);
        xcb_change_property(conexion, XCB_PROP_MODE_REPLACE, entrega->ventana, entrega->propiedad, entrega->tipo, 8,
            static_cast<uint32_t>(cuantos), entrega->datos.data() + entrega->enviados);
        entrega->enviados += cuantos;
        entrega->plazo = Reloj::now() + PlazoDeUnaPieza;
        if (cuantos == 0)
            Olvidar(entrega->ventana, entrega->propiedad);
    }

    // A requestor's window gone before the keeper could watch it or write to it: its transfers
    // would never hear from it again.
    void Fallo(const xcb_generic_error_t& error)
    {
        if (error.error_code == XCB_WINDOW)
            Olvidar(error.resource_id);
    }

    int EsperaHastaElPrimerPlazo() const
    {
        if (entregas.empty())
            return -1;
        const auto primero = std::min_element(entregas.begin(), entregas.end(), [](const Entrega& a, const Entrega& b) {
            return a.plazo < b.plazo;
        })->plazo;
        const auto falta = std::chrono::ceil<std::chrono::milliseconds>(primero - Reloj::now()).count();
        return static_cast<int>(std::clamp<decltype(falta)>(falta, 0, PlazoDeUnaPieza.count()));
    }

    void AbandonarLasVencidas()
    {
        const auto ahora = Reloj::now();
        std::vector<Entrega> vencidas;
        for (const Entrega& entrega : entregas)
            if (entrega.plazo <= ahora)
                vencidas.push_back(entrega);
        for (const Entrega& entrega : vencidas)
            Olvidar(entrega.ventana, entrega.propiedad);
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
    const Latin1 latin1;
    xcb_window_t ventana = XCB_WINDOW_NONE;
    xcb_timestamp_t desde = XCB_CURRENT_TIME;
    xcb_atom_t clipboard, targets, multiple, timestamp, utf8String, text, textPlain, textPlainUtf8, incr, atomPair;
    std::size_t pieza;
    std::vector<Entrega> entregas;
};

} // namespace

int main(int argc, char*[])
{
    // A program that has gone closes its end of the pipe: that is a read of nothing, never a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Nothing here is for a user to type: no arguments, and the program's pipe, not a terminal.
    if (argc != 1)
        Rechazar("no admite argumentos");
    if (::isatty(STDIN_FILENO) || !EsTuberia(STDIN_FILENO))
        Rechazar("espera el texto del programa por una tubería");
    Entrada entrada = LeerLaEntrada();
    if (entrada.duenio == guardian::SeleccionDeWayland) {
        if (!EsUtf8(entrada.utf8))
            Rechazar("el texto recibido no es UTF-8");
        return ServirEnWayland(std::move(entrada.utf8));
    }
    std::optional<Latin1> latin1 = ComoLatin1(entrada.utf8);
    if (!latin1)
        Rechazar("el texto recibido no es UTF-8");

    int numeroDePantalla = 0;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> conectado(
        xcb_connect(nullptr, &numeroDePantalla), xcb_disconnect);
    xcb_connection_t* conexion = conectado.get();
    if (xcb_connection_has_error(conexion))
        return guardian::NoPuede;
    xcb_screen_t* pantalla = xcb_aux_get_screen(conexion, numeroDePantalla);
    if (!pantalla)
        return guardian::NoPuede;

    Guardian guardian(conexion, pantalla, std::move(entrada.utf8), std::move(*latin1));
    if (const guardian::Salida salida = guardian.Adueniarse(entrada.duenio); salida != guardian::Sirve)
        return salida;
    if (!Desprenderse())
        return guardian::NoPuede;
    guardian.Servir();
    // A round trip before leaving: the server drops what it has not yet read of a client that
    // has gone, such as the empty piece that ends a transfer.
    xcb_aux_sync(conexion);
    return EXIT_SUCCESS;
}
