#include "About.h"
#include "Portapapeles.h"
#include "Unit1.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTranslator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Qt aborts when it finds no display to open; a plain message says more.
bool HayPantalla()
{
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* valor = std::getenv(variable);
        if (valor && *valor)
            return true;
    }
    return false;
}

// What Qt itself draws (the message box's button, the fields' context menus) in Spanish like
// the program's own texts. Without the translations installed the program runs in English there.
void CargarTraduccionesDeQt(QApplication& aplicacion)
{
    auto* traductor = new QTranslator(&aplicacion);
    if (traductor->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(traductor);
}

// The pencil, from the copies built into the program, so that it shows uninstalled too.
QIcon IconoDelPrograma()
{
    QIcon icono;
    for (int lado : {16, 32, 48, 64, 128, 256})
        icono.addFile(QStringLiteral(":/iconos/orlaveta-%1.png").arg(lado), QSize(lado, lado));
    return icono;
}

// The end of the socket pair that the signal handler writes to; the event loop reads the other.
int avisoDeSenal = -1;

void AlRecibirSenal(int)
{
    const char byte = 0;
    // Only async-signal-safe calls in here. A full socket already holds a quit on its way.
    [[maybe_unused]] const ssize_t escritos = ::write(avisoDeSenal, &byte, 1);
}

// SIGTERM and SIGINT end the program through Qt's own quit, as "Salir" does, instead of killing it
// at once: on X11 only a normal quit hands the copied nick to a clipboard manager.
void SalirConSigtermYSigint(QApplication& aplicacion)
{
    int extremos[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, extremos) != 0)
        return;
    avisoDeSenal = extremos[0];
    auto* aviso = new QSocketNotifier(extremos[1], QSocketNotifier::Read, &aplicacion);
    QObject::connect(aviso, &QSocketNotifier::activated, &aplicacion, [lectura = extremos[1]] {
        char bytes[16];
        while (::read(lectura, bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction accion = {};
    accion.sa_handler = AlRecibirSenal;
    sigemptyset(&accion.sa_mask);
    accion.sa_flags = SA_RESTART;
    for (int senal : {SIGTERM, SIGINT})
        ::sigaction(senal, &accion, nullptr);
}

} // namespace

int main(int argc, char* argv[])
{
    if (!HayPantalla()) {
        // Named as it was invoked, as GNU tools name themselves in their messages.
        std::fprintf(stderr,
                     "%s: no hay ninguna pantalla gráfica a la que conectarse "
                     "(ni DISPLAY ni WAYLAND_DISPLAY están definidas).\n",
                     program_invocation_short_name);
        return EXIT_FAILURE;
    }

    QApplication aplicacion(argc, argv);
    SalirConSigtermYSigint(aplicacion);
    ConservarElPortapapelesAlSalir(aplicacion);
    QCoreApplication::setApplicationName(QStringLiteral("Orlaveta"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.4.2"));
    // The id the desktop entry, the AppStream metadata and the icons are named by: Wayland
    // compositors and docks find the entry, and with it the icon, through it.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.orlaveta.Orlaveta"));
    QApplication::setWindowIcon(IconoDelPrograma());
    CargarTraduccionesDeQt(aplicacion);

    TFrmPrincipal ventana;
    TAboutBox acercaDe(&ventana);
    ventana.show();
    return QApplication::exec();
}
