#include "Portapapeles.h"

#include <QApplication>

#ifdef ORLAVETA_GUARDIAN

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>

#include "portapapeles/Xcb.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A manager that has been asked to take the clipboard over and has not answered in this time is
// not going to: the keeper takes the text instead. Qt itself would wait five seconds, for nothing.
constexpr int EsperaAlGestorMs = 2000;
// The keeper has read the text and owns the selection well within this; past it, the program
// quits without it rather than hang.
constexpr int EsperaAlGuardianMs = 5000;

// Whether a window is one of those this connection created (its id lies in the connection's range).
bool EsNuestra(xcb_connection_t* conexion, xcb_window_t ventana)
{
    const xcb_setup_t* datos = xcb_get_setup(conexion);
    return ventana != XCB_WINDOW_NONE && (ventana & ~datos->resource_id_mask) == datos->resource_id_base;
}

// The freedesktop clipboard manager protocol: the program asks the owner of CLIPBOARD_MANAGER to
// convert SAVE_TARGETS, the manager fetches the clipboard from the program (which Qt's event loop
// answers meanwhile) and says it is done with a SelectionNotify. Qt asks the same when it tears
// the clipboard down, but then waits five seconds for a manager that never answers.
class PreguntaAlGestor : public QAbstractNativeEventFilter {
public:
    explicit PreguntaAlGestor(xcb_connection_t* conexion)
        : conexion(conexion)
    {
    }

    bool Responde(xcb_window_t raiz)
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
        while (!respondido && !plazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, static_cast<int>(plazo.remainingTime()));
        QCoreApplication::instance()->removeNativeEventFilter(this);
        xcb_destroy_window(conexion, ventana);
        xcb_flush(conexion);
        return respondido;
    }

    bool nativeEventFilter(const QByteArray& tipo, void* mensaje, qintptr*) override
    {
        if (tipo != "xcb_generic_event_t")
            return false;
        const auto* evento = static_cast<const xcb_generic_event_t*>(mensaje);
        if ((evento->response_type & 0x7F) != XCB_SELECTION_NOTIFY
            || reinterpret_cast<const xcb_selection_notify_event_t*>(evento)->requestor != ventana)
            return false;
        respondido = true;
        return true;
    }

private:
    xcb_connection_t* conexion;
    xcb_window_t ventana = XCB_WINDOW_NONE;
    bool respondido = false;
};

// A descriptor above the standard three, so that putting the pipes in place of standard input and
// output cannot overwrite one with the other.
int PorEncimaDeLosEstandar(int descriptor)
{
    if (descriptor > STDERR_FILENO)
        return descriptor;
    const int otro = ::fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(descriptor);
    return otro;
}

bool Tuberia(int extremos[2])
{
    if (::pipe2(extremos, O_CLOEXEC) != 0)
        return false;
    extremos[0] = PorEncimaDeLosEstandar(extremos[0]);
    extremos[1] = PorEncimaDeLosEstandar(extremos[1]);
    return extremos[0] >= 0 && extremos[1] >= 0;
}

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

bool Listo(int descriptor, const QDeadlineTimer& plazo)
{
    pollfd espera = {descriptor, POLLIN, 0};
    char byte = 0;
    return ::poll(&espera, 1, static_cast<int>(plazo.remainingTime())) == 1 && ::read(descriptor, &byte, 1) == 1;
}

// Starts the keeper detached from the program (its own session, its parent gone at once, so that
// no zombie is left behind), gives it the text and waits until it owns the selection.
bool EntregarAlGuardian(const QByteArray& utf8)
{
    // From the program's own directory, never through PATH or the environment.
    const QByteArray ruta
        = QFile::encodeName(QCoreApplication::applicationDirPath() + u'/' + QLatin1StringView(ORLAVETA_GUARDIAN));
    if (::access(ruta.constData(), X_OK) != 0)
        return false;
    // Only what the connection to the display reads; a sanitizer build keeps its options.
    std::vector<std::string> entorno;
    for (const char* variable : {"DISPLAY", "XAUTHORITY", "HOME", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* valor = std::getenv(variable))
            entorno.push_back(std::string(variable) + '=' + valor);
    std::vector<char*> envp;
    for (std::string& definicion : entorno)
        envp.push_back(definicion.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(ruta.constData()), nullptr};

    int texto[2], aviso[2];
    if (!Tuberia(texto))
        return false;
    if (!Tuberia(aviso)) {
        ::close(texto[0]), ::close(texto[1]);
        return false;
    }
    // Between fork and exec only async-signal-safe calls: the program has threads.
    const pid_t intermedio = ::fork();
    if (intermedio == 0) {
        if (::setsid() < 0)
            ::_exit(EXIT_FAILURE);
        const pid_t guardian = ::fork();
        if (guardian == 0) {
            ::dup2(texto[0], STDIN_FILENO);
            ::dup2(aviso[1], STDOUT_FILENO);
            ::close_range(STDERR_FILENO + 1, ~0U, 0);
            ::execve(argv[0], argv, envp.data());
            ::_exit(127);
        }
        ::_exit(guardian < 0 ? EXIT_FAILURE : EXIT_SUCCESS);
    }
    ::close(texto[0]);
    ::close(aviso[1]);
    int estado = 0;
    const bool arrancado = intermedio > 0 && ::waitpid(intermedio, &estado, 0) == intermedio && WIFEXITED(estado)
        && WEXITSTATUS(estado) == EXIT_SUCCESS;

    // A keeper that dies early closes its end: the write fails instead of stopping the program.
    std::signal(SIGPIPE, SIG_IGN);
    const QDeadlineTimer plazo(EsperaAlGuardianMs);
    const QByteArray cabecera = "orlaveta-portapapeles 1 " + QByteArray::number(utf8.size()) + '\n';
    const bool entregado = arrancado && EscribirTodo(texto[1], cabecera + utf8, plazo);
    ::close(texto[1]);
    const bool listo = entregado && Listo(aviso[0], plazo);
    ::close(aviso[0]);
    return listo;
}

void AlSalir()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QClipboard* portapapeles = QGuiApplication::clipboard();
    if (!x11 || !portapapeles->ownsClipboard())
        return;
    xcb_connection_t* conexion = x11->connection();
    // Qt may not yet have seen that another program has taken the clipboard meanwhile.
    if (!EsNuestra(conexion, Duenio(conexion, Atomo(conexion, "CLIPBOARD"))))
        return;
    const QString texto = portapapeles->text(QClipboard::Clipboard);
    if (texto.isEmpty())
        return;

    if (Duenio(conexion, Atomo(conexion, "CLIPBOARD_MANAGER")) != XCB_WINDOW_NONE) {
        PreguntaAlGestor pregunta(conexion);
        if (pregunta.Responde(xcb_setup_roots_iterator(xcb_get_setup(conexion)).data->root))
            return;
    }
    if (!EntregarAlGuardian(texto.toUtf8())) {
        std::fprintf(stderr, "%s: el texto copiado no se conserva al salir: no se ha podido arrancar %s.\n",
            program_invocation_short_name, ORLAVETA_GUARDIAN);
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
