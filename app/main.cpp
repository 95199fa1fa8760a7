#include "About.h"
#include "Unit1.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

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

} // namespace

int main(int argc, char* argv[])
{
    if (!HayPantalla()) {
        std::fputs("orlaveta: no hay ninguna pantalla gráfica a la que conectarse "
                   "(ni DISPLAY ni WAYLAND_DISPLAY están definidas).\n",
                   stderr);
        return EXIT_FAILURE;
    }

    QApplication aplicacion(argc, argv);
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
