#include "Portapapeles.h"

#include <QApplication>

#ifdef ORLAVETA_GUARDIAN

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>

#include "Protocolo.h"
#include "Xcb.h"

#include <X11/Xlib.h>
#include <wayland-client.h>
#include <xcb/xcb.h>
#include <xcb/xcb_event.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A manager that has been asked to take the clipboard over and has not answered in this time is
// not going to: the keeper takes the text instead. Qt itself would wait five seconds, for nothing.
constexpr int EsperaAlGestorMs = 2000;
// The keeper has read the text and owns the selection well within this; past it, the program
// stops it and quits without it rather than hang.
constexpr int EsperaAlGuardianMs = 5000;

// Whether a window is one of those this connection created (its id lies in the connection's range).
bool EsNuestra(xcb_connection_t* conexion, xcb_window_t ventana)
{
    const xcb_setup_t* datos = xcb_get_setup(conexion);
    return ventana != XCB_WINDOW_NONE && (ventana & ~datos->resource_id_mask) == datos->resource_id_base;
}

// The freedesktop clipboard manager protocol: the program asks the owner of CLIPBOARD_MANAGER to
// convert SAVE_TARGETS, the manager fetches the clipboard from the program (which Qt's event loop
// answers meanwhile), says it is done with a SelectionNotify and takes CLIPBOARD over. Qt asks the
// same when it tears the clipboard down, but then waits five seconds for a manager that never
// answers, and takes any answer for a success: a manager that refuses (property None), or one that
// answers without taking anything (the X11 window manager of wlroots), would lose the copy.
class PreguntaAlGestor : public QAbstractNativeEventFilter {
public:
    explicit PreguntaAlGestor(xcb_connection_t* conexion)
        : conexion(conexion)
    {
    }

    // Whether the manager has the text: it has said so and owns CLIPBOARD by then (a manager takes
    // it before it answers).
    bool Guarda(xcb_window_t raiz, xcb_atom_t clipboard)
    {
        ventana = xcb_generate_id(conexion);
        xcb_create_window(conexion, XCB_COPY_FROM_PARENT, ventana, raiz, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
            XCB_COPY_FROM_PARENT, 0, nullptr);
        QCoreApplication::instance()->installNativeEventFilter(this);
        // A property the window does not have: the manager then saves every target there is.
        xcb_convert_selection(conexion, ventana, Atomo(conexion, "CLIPBOARD_MANAGER"), Atomo(conexion, "SAVE_TARGETS"),
            Atomo(conexion, "_ORLAVETA_GUARDADO"), XCB_CURRENT_TIME);
        xcb_flush(conexion);
        const QDeadlineTimer plazo(EsperaAlGestorMs);
        while (!respuesta && !plazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, static_cast<int>(plazo.remainingTime()));
        QCoreApplication::instance()->removeNativeEventFilter(this);
        xcb_destroy_window(conexion, ventana);
        xcb_flush(conexion);
        return respuesta.value_or(false) && !EsNuestra(conexion, Duenio(conexion, clipboard));
    }

    bool nativeEventFilter(const QByteArray& tipo, void* mensaje, qintptr*) override
    {
        if (tipo != "xcb_generic_event_t")
            return false;
        const auto* evento = static_cast<const xcb_generic_event_t*>(mensaje);
        const auto* aviso = reinterpret_cast<const xcb_selection_notify_event_t*>(evento);
        if (XCB_EVENT_RESPONSE_TYPE(evento) != XCB_SELECTION_NOTIFY || aviso->requestor != ventana)
            return false;
        respuesta = aviso->property != XCB_ATOM_NONE;
        return true;
    }

private:
    xcb_connection_t* conexion;
    xcb_window_t ventana = XCB_WINDOW_NONE;
    // Whether the manager has answered, and if so whether it saved the text.
    std::optional<bool> respuesta;
};

bool EscribirTodo(int descriptor, const QByteArray& datos, const QDeadlineTimer& plazo)
{
    ::fcntl(descriptor, F_SETFL, O_NONBLOCK);
    qsizetype enviados = 0;
    while (enviados < datos.size()) {
        pollfd espera = {descriptor, POLLOUT, 0};
        if (::poll(&espera, 1, static_cast<int>(plazo.remainingTime())) <= 0)
            return false;
        const ssize_t escritos = ::write(descriptor, datos.constData() + enviados, datos.size() - enviados);
        if (escritos < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        enviados += escritos > 0 ? escritos : 0;
    }
    return true;
}

// How the keeper's first process ended: its exit status, or -1 when it has not ended in time (it
// is then killed, so that it cannot take the selection late, and reaped).
int Terminar(pid_t proceso, const QDeadlineTimer& plazo)
{
    const int fin = static_cast<int>(::syscall(SYS_pidfd_open, proceso, 0));
    pollfd espera = {fin, POLLIN, 0};
    const bool terminado = fin >= 0 && ::poll(&espera, 1, static_cast<int>(plazo.remainingTime())) == 1;
    if (fin >= 0)
        ::close(fin);
    if (!terminado)
        ::kill(proceso, SIGKILL);
    int estado = 0;
    while (::waitpid(proceso, &estado, 0) < 0 && errno == EINTR) { }
    return terminado && WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

// The display name Qt connected to (its -display argument, else DISPLAY), for the keeper to serve
// on the same one.
QByteArray Pantalla(QNativeInterface::QX11Application* x11)
{
    if (auto* pantalla = static_cast<Display*>(x11->display()))
        return XDisplayString(pantalla);
    return qgetenv("DISPLAY");
}

enum class Entrega { Hecha, YaNoEraNuestro, SinGuardian, SinRespuesta, Rechazada };

// Starts the keeper, gives it the text and the window it is to take the selection from, and waits
// until it serves or has said why not. It leaves the program's process tree by itself, so that no
// zombie is left behind.
Entrega EntregarAlGuardian(const QByteArray& pantalla, uint32_t duenio, const QByteArray& utf8)
{
    // From the program's own directory, never through PATH or the environment.
    const QByteArray ruta
        = QFile::encodeName(QCoreApplication::applicationDirPath() + u'/' + QLatin1StringView(ORLAVETA_GUARDIAN));
    if (::access(ruta.constData(), X_OK) != 0)
        return Entrega::SinGuardian;
    std::vector<std::string> entorno;
    for (const char* variable : guardian::Entorno)
        if (std::string_view(variable) == "DISPLAY") {
            if (!pantalla.isEmpty())
                entorno.push_back("DISPLAY=" + pantalla.toStdString());
        } else if (const char* valor = std::getenv(variable))
            entorno.push_back(std::string(variable) + '=' + valor);
    std::vector<char*> envp;
    for (std::string& definicion : entorno)
        envp.push_back(definicion.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(ruta.constData()), nullptr};

    // A keeper that ends early closes its end of the pipe: the write fails instead of stopping the
    // program.
    std::signal(SIGPIPE, SIG_IGN);
    int texto[2];
    if (::pipe2(texto, O_CLOEXEC) != 0)
        return Entrega::SinGuardian;
    // Between fork and exec only async-signal-safe calls: the program has threads.
    const pid_t proceso = ::fork();
    if (proceso == 0) {
        ::dup2(texto[0], STDIN_FILENO);
        ::close_range(STDERR_FILENO + 1, ~0U, 0);
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    ::close(texto[0]);
    if (proceso < 0) {
        ::close(texto[1]);
        return Entrega::SinGuardian;
    }
    const QDeadlineTimer plazo(EsperaAlGuardianMs);
    const QByteArray cabecera = QByteArray(guardian::Cabecera.data(), guardian::Cabecera.size())
        + QByteArray::number(duenio) + ' ' + QByteArray::number(utf8.size()) + '\n';
    EscribirTodo(texto[1], cabecera + utf8, plazo);
    ::close(texto[1]);
    switch (Terminar(proceso, plazo)) {
    case guardian::Sirve:
        return Entrega::Hecha;
    case guardian::YaNoEraSuyo:
        return Entrega::YaNoEraNuestro;
    case -1:
        return Entrega::SinRespuesta;
    case 127:
        return Entrega::SinGuardian;
    default:
        return Entrega::Rechazada;
    }
}

// Hands the text to the keeper; false, after saying why when there is something to say, when it
// does not keep it.
bool Entregar(const QByteArray& pantalla, uint32_t duenio, const QString& texto)
{
    const QByteArray utf8 = texto.toUtf8();
    const char* porQue = nullptr;
    switch (utf8.size() > qsizetype(guardian::TextoMaximo) ? Entrega::Rechazada
                                                           : EntregarAlGuardian(pantalla, duenio, utf8)) {
    case Entrega::Hecha:
        return true;
    case Entrega::YaNoEraNuestro:
        return false;
    case Entrega::SinGuardian:
        porQue = "no se ha podido arrancar";
        break;
    case Entrega::SinRespuesta:
        porQue = "no ha respondido a tiempo";
        break;
    case Entrega::Rechazada:
        porQue = "no lo ha aceptado";
        break;
    }
    std::fprintf(stderr, "%s: el texto copiado no se conserva al salir: %s %s.\n", program_invocation_short_name,
        ORLAVETA_GUARDIAN, porQue);
    return false;
}

// Qt sees that the clipboard has gone to the keeper (and so does not hand it to a manager as it
// tears its clipboard down, nor wait for one that does not answer).
void EsperarALaEntrega(QClipboard* portapapeles)
{
    const QDeadlineTimer plazo(EsperaAlGuardianMs);
    while (portapapeles->ownsClipboard() && !plazo.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, static_cast<int>(plazo.remainingTime()));
}

void AlSalirDeX11(QNativeInterface::QX11Application* x11, QClipboard* portapapeles)
{
    xcb_connection_t* conexion = x11->connection();
    const xcb_atom_t clipboard = Atomo(conexion, "CLIPBOARD");
    // Qt may not yet have seen that another program has taken the clipboard meanwhile.
    const xcb_window_t duenio = Duenio(conexion, clipboard);
    if (!EsNuestra(conexion, duenio))
        return;
    const QString texto = portapapeles->text(QClipboard::Clipboard);
    if (texto.isEmpty())
        return;
    if (Duenio(conexion, Atomo(conexion, "CLIPBOARD_MANAGER")) != XCB_WINDOW_NONE) {
        PreguntaAlGestor pregunta(conexion);
        if (pregunta.Guarda(xcb_setup_roots_iterator(xcb_get_setup(conexion)).data->root, clipboard))
            return;
    }
    if (!Entregar(Pantalla(x11), duenio, texto))
        return;
    EsperarALaEntrega(portapapeles);
    // PRIMARY ends with the program anyway.
    if (portapapeles->ownsSelection())
        portapapeles->clear(QClipboard::Selection);
}

// Whether the compositor offers wlroots' data-control protocol, asked on a connection of our own:
// Qt 6.4 shows nothing of its own registry.
bool OfreceControlDeDatos()
{
    wl_display* pantalla = wl_display_connect(nullptr);
    if (!pantalla)
        return false;
    bool ofrece = false;
    static constexpr wl_registry_listener escucha = {
        [](void* datos, wl_registry*, uint32_t, const char* interfaz, uint32_t) {
            if (std::string_view(interfaz) == "zwlr_data_control_manager_v1")
                *static_cast<bool*>(datos) = true;
        },
        [](void*, wl_registry*, uint32_t) {},
    };
    wl_registry* registro = wl_display_get_registry(pantalla);
    wl_registry_add_listener(registro, &escucha, &ofrece);
    wl_display_roundtrip(pantalla);
    wl_registry_destroy(registro);
    wl_display_disconnect(pantalla);
    return ofrece;
}

// On Wayland the compositor keeps the selection only as long as its client, unless it keeps it
// itself (mutter) or a manager does (Klipper). Where it offers data-control, which wlroots'
// compositors do and they keep nothing, the keeper serves it on; elsewhere nothing starts.
void AlSalirDeWayland(QClipboard* portapapeles)
{
    const QString texto = portapapeles->text(QClipboard::Clipboard);
    if (texto.isEmpty() || !OfreceControlDeDatos())
        return;
    if (Entregar(qgetenv("DISPLAY"), guardian::SeleccionDeWayland, texto))
        EsperarALaEntrega(portapapeles);
}

void AlSalir()
{
    QClipboard* portapapeles = QGuiApplication::clipboard();
    if (!portapapeles->ownsClipboard())
        return;
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        AlSalirDeX11(x11, portapapeles);
    else if (QGuiApplication::platformName() == u"wayland")
        AlSalirDeWayland(portapapeles);
}

} // namespace

void ConservarElPortapapelesAlSalir(QApplication& aplicacion)
{
    QObject::connect(&aplicacion, &QCoreApplication::aboutToQuit, &aplicacion, AlSalir);
}

#else

void ConservarElPortapapelesAlSalir(QApplication&) { }

#endif
