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
Entrega EntregarAlGuardian(const QByteArray& pantalla, xcb_window_t duenio, const QByteArray& utf8)
{
    // From the program's own directory, never through PATH or the environment.
    const QByteArray ruta
        = QFile::encodeName(QCoreApplication::applicationDirPath() + u'/' + QLatin1StringView(ORLAVETA_GUARDIAN));
    if (::access(ruta.constData(), X_OK) != 0)
        return Entrega::SinGuardian;
    std::vector<std::string> entorno;
    for (const char* variable : guardian::Entorno)
        if (std::string_view(variable) == "DISPLAY")
            entorno.push_back("DISPLAY=" + pantalla.toStdString());
        else if (const char* valor = std::getenv(variable))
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

void AlSalir()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QClipboard* portapapeles = QGuiApplication::clipboard();
    if (!x11 || !portapapeles->ownsClipboard())
        return;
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
    const QByteArray utf8 = texto.toUtf8();
    const char* porQue = nullptr;
    switch (utf8.size() > qsizetype(guardian::TextoMaximo) ? Entrega::Rechazada
                                                           : EntregarAlGuardian(Pantalla(x11), duenio, utf8)) {
    case Entrega::Hecha:
        break;
    case Entrega::YaNoEraNuestro:
        return;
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
    if (porQue) {
        std::fprintf(stderr, "%s: el texto copiado no se conserva al salir: %s %s.\n", program_invocation_short_name,
            ORLAVETA_GUARDIAN, porQue);
        return;
    }
    // Qt hands whatever it still owns to a manager as it tears its clipboard down, and waits for
    // one that does not answer: let it see that CLIPBOARD has gone to the keeper, and give up
    // PRIMARY, which ends with the program anyway.
    const QDeadlineTimer plazo(EsperaAlGuardianMs);
    while (portapapeles->ownsClipboard() && !plazo.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, static_cast<int>(plazo.remainingTime()));
    if (portapapeles->ownsSelection())
        portapapeles->clear(QClipboard::Selection);
}

} // namespace

void ConservarElPortapapelesAlSalir(QApplication& aplicacion)
{
    QObject::connect(&aplicacion, &QCoreApplication::aboutToQuit, &aplicacion, AlSalir);
}

#else

void ConservarElPortapapelesAlSalir(QApplication&) { }

#endif
