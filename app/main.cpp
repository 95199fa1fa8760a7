#include "About.h"
#include "Plataforma.h"
#include "Portapapeles.h"
#ifdef ORLAVETA_TEMA
#include "Tema.h"
#endif
#include "Unit1.h"
#include "Version.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QSocketNotifier>
#include <QTranslator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

// The quit on SIGTERM and SIGINT, below, uses Linux's socket pair flags.
#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// Qt aborts when it finds no display to open; a plain message says more. Only an X11 or Wayland
// display can be missing: Windows and macOS always have theirs.
bool HayPantalla()
{
#ifdef Q_OS_LINUX
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* valor = std::getenv(variable);
        if (valor && *valor)
            return true;
    }
    return false;
#else
    return true;
#endif
}

// Named as it was invoked, as GNU tools name themselves in their messages; glibc keeps that name.
const char* NombreDelPrograma()
{
#ifdef __GLIBC__
    return program_invocation_short_name;
#else
    return "orlaveta";
#endif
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

// The pencil, from the copies built into the program, so that it shows uninstalled too: the sizes
// of title bars and task bars; the larger ones are installed for the desktop, which reads them
// itself. Each is decoded at start and, on X11, sent to the server with the window. Read as PNG
// outright: asked to guess the format, Qt first loads every image-format plugin installed.
QIcon IconoDelPrograma()
{
    QIcon icono;
    for (int lado : {16, 32, 48}) {
        QImageReader lector(QStringLiteral(":/iconos/orlaveta-%1.png").arg(lado), "png");
        lector.setAutoDetectImageFormat(false);
        icono.addPixmap(QPixmap::fromImage(lector.read()));
    }
    return icono;
}

#ifdef Q_OS_LINUX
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
        while (::read(lectura, bytes, sizeof bytes) > 0) { }
        QCoreApplication::quit();
    });
    struct sigaction accion = {};
    accion.sa_handler = AlRecibirSenal;
    sigemptyset(&accion.sa_mask);
    accion.sa_flags = SA_RESTART;
    for (int senal : {SIGTERM, SIGINT})
        ::sigaction(senal, &accion, nullptr);
}
#endif

} // namespace

int main(int argc, char* argv[])
{
    if (!HayPantalla()) {
        std::fprintf(stderr,
                     "%s: no hay ninguna pantalla gráfica a la que conectarse "
                     "(ni DISPLAY ni WAYLAND_DISPLAY están definidas).\n",
                     NombreDelPrograma());
        return EXIT_FAILURE;
    }

    // X11 on the Wayland desktops that draw no frames the program can shape (Plataforma.h). Only
    // for Qt's own choice: what the program's children choose is left to them.
    const char* plataforma = orlaveta::PlataformaPreferida(std::getenv);
    if (plataforma)
        qputenv("QT_QPA_PLATFORM", plataforma);
    QApplication aplicacion(argc, argv);
    if (plataforma)
        qunsetenv("QT_QPA_PLATFORM");
#ifdef Q_OS_LINUX
    SalirConSigtermYSigint(aplicacion);
#endif
    ConservarElPortapapelesAlSalir(aplicacion);
    QCoreApplication::setApplicationName(QStringLiteral("Orlaveta"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORLAVETA_VERSION_STRING));
    // The id the desktop entry, the AppStream metadata and the icons are named by: Wayland
    // compositors and docks find the entry, and with it the icon, through it.
    QGuiApplication::setDesktopFileName(QStringLiteral(ORLAVETA_APP_ID));
    QApplication::setWindowIcon(IconoDelPrograma());
    CargarTraduccionesDeQt(aplicacion);
#ifdef ORLAVETA_TEMA
    // The desktop's light or dark style, asked for without waiting for the answer.
    Tema tema;
#endif

    TFrmPrincipal ventana;
    TAboutBox acercaDe(&ventana);
    ventana.show();
    return QApplication::exec();
}
