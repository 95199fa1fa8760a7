#include "Unit1.h"

#include <QApplication>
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
    CargarTraduccionesDeQt(aplicacion);

    TFrmPrincipal ventana;
    ventana.show();
    return QApplication::exec();
}
