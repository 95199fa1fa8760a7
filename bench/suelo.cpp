// The floor for the start-up figures: a bare Qt window, a QMainWindow holding one QLabel, the
// size the benchmark gives it (the main window's).

#include "Version.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <cstdlib>

int main(int argc, char* argv[])
{
    QApplication aplicacion(argc, argv);
    QMainWindow ventana;
    ventana.setCentralWidget(new QLabel(QStringLiteral("Orlaveta " ORLAVETA_VERSION_TEXT)));
    if (argc == 3)
        ventana.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    ventana.show();
    return QApplication::exec();
}
