#pragma once

// What the widget tests (and the monkey) share: typing and clicking as a user does, a field's
// selection as one value, Qt's own texts in Spanish loaded as the program loads them, with the
// test's main(), a box watched while it is open, the main window shown and active, and the version
// the design gives.

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMetaType>
#include <QPlainTextEdit>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <initializer_list>

// A left click as a hand makes it: the pointer brought onto the point in a few small moves first.
// QTest's clicks leave the pointer where it was, and from Qt 6.8 on a menu takes a click only once
// the pointer has moved since the menu opened: by more than the drag distance from where it was
// then, or in more than six motions (where it was is unknown to Qt when no test has moved it).
inline void Clic(QWidget* donde, QPoint punto)
{
    for (int paso = 8; paso >= 0; --paso)
        QTest::mouseMove(donde, punto + QPoint(0, 2 * paso));
    QTest::mouseClick(donde, Qt::LeftButton, {}, punto);
}

// The version the design gives the program, as the window's title and the About box show it.
inline const QString VersionEsperada = QStringLiteral("1.0.4 (Build 2)");

// A text from its UTF-16 units, lone surrogates included.
inline QString U(std::initializer_list<char16_t> unidades)
{
    QString texto;
    for (const char16_t u : unidades)
        texto += QChar(u);
    return texto;
}

// The design's rectangles are for a font whose line is 13 pixels high.
inline int Escalado(const QWidget* ventana, int longitud)
{
    return qRound(longitud * QFontMetrics(ventana->font()).height() / 13.0);
}

// The row of a list's one selected entry: -1 when none is selected, -2 when several are.
inline int FilaSeleccionada(const QListWidget* lista)
{
    const QList<QListWidgetItem*> elegidos = lista->selectedItems();
    return elegidos.size() == 1 ? lista->row(elegidos.first()) : elegidos.isEmpty() ? -1 : -2;
}

// How ConLaCaja treats the boxes that come up: the first only or every one, and whether it brings a
// box to the front (the offscreen platform leaves that to the program when a popup menu has just
// closed) or waits for the program to.
enum class Cajas { Primera, Todas };
enum class AlFrente { Traer, Esperar };

// Runs `abrir`; the modal dialog that comes up meanwhile (a message box, the About box) is handed,
// once it is the active window, to `mientras`, and then closed if still open. One that is not
// active within 5 s is handed over all the same, so that the test fails instead of hanging. True
// when a box came up and each one was the active window when handed over.
inline bool ConLaCaja(const std::function<void()>& abrir, const std::function<void(QDialog*)>& mientras,
    Cajas cuales = Cajas::Primera, AlFrente alFrente = AlFrente::Traer)
{
    const bool todas = cuales == Cajas::Todas;
    bool vista = false;
    bool activas = true;
    bool dentro = false;
    int esperas = 0;
    QTimer vigia;
    vigia.setInterval(10);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* caja = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dentro || !caja || !caja->isVisible())
            return;
        if (QApplication::activeWindow() != caja && ++esperas < 500) {
            if (alFrente == AlFrente::Traer)
                caja->activateWindow();
            return;
        }
        esperas = 0;
        if (!todas)
            vigia.stop();
        vista = true;
        activas = activas && QApplication::activeWindow() == caja;
        dentro = true;
        mientras(caja);
        dentro = false;
        if (caja->isVisible())
            caja->done(-1);
    });
    vigia.start();
    abrir();
    vigia.stop();
    return vista && activas;
}

// Qt's Spanish translation, loaded by the test's main() (ORLAVETA_TEST_MAIN).
inline bool TraduccionCargada = false;

// Types a text into a widget: plain ASCII key by key, everything else the way an input method
// delivers it, one committed character at a time.
inline void Escribir(QWidget* campo, QStringView texto)
{
    for (qsizetype i = 0; i < texto.size();) {
        const qsizetype n = texto[i].isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        const QString caracter = texto.mid(i, n).toString();
        if (n == 1 && caracter[0].unicode() >= 0x20 && caracter[0].unicode() < 0x7F) {
            QTest::keyClick(campo, static_cast<char>(caracter[0].unicode()));
        } else {
            QInputMethodEvent entrada;
            entrada.setCommitString(caracter);
            QApplication::sendEvent(campo, &entrada);
        }
        i += n;
    }
}

// A selection as the field holds it: the anchor and the caret, in UTF-16 units as Qt counts.
struct Seleccion {
    int ancla = 0;
    int cursor = 0;
    bool operator==(const Seleccion&) const = default;
};
Q_DECLARE_METATYPE(Seleccion)

inline Seleccion SeleccionDe(const QPlainTextEdit* campo)
{
    const QTextCursor cursor = campo->textCursor();
    return {cursor.anchor(), cursor.position()};
}

inline Seleccion SeleccionDe(const QLineEdit* campo)
{
    const int cursor = campo->cursorPosition();
    if (!campo->hasSelectedText())
        return {cursor, cursor};
    return {cursor == campo->selectionStart() ? campo->selectionEnd() : campo->selectionStart(), cursor};
}

namespace QTest {
template <> inline char* toString(const Seleccion& s)
{
    using namespace Qt::StringLiterals;
    return qstrdup(qPrintable(u"anchor %1, caret %2"_s.arg(s.ancla).arg(s.cursor)));
}
} // namespace QTest

// As the program does: Qt's own texts (the message box's button, the context menus) in Spanish.
// False when Qt's Spanish translation is not installed.
inline bool CargarTraduccionDeQt()
{
    using namespace Qt::StringLiterals;
    auto* traductor = new QTranslator(qApp);
    if (!traductor->load(QLocale(QLocale::Spanish, QLocale::Spain), u"qtbase"_s, u"_"_s,
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(traductor);
    return true;
}

// What a test that drives the main window needs first: Qt's Spanish texts, and windows that are
// deleted, never closed, with nothing of that ending the program.
inline void PrepararVentanas()
{
    QVERIFY2(TraduccionCargada, "Qt's Spanish translation (qtbase_es) was not found");
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

// A window shown and active, as a user finds it.
inline void MostrarActiva(QWidget* ventana)
{
    ventana->show();
    ventana->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ventana));
}

// A widget test's main(): QTEST_MAIN's, with Qt's Spanish texts loaded first, as the program does.
#define ORLAVETA_TEST_MAIN(Prueba)                                                                                     \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        QApplication aplicacion(argc, argv);                                                                           \
        TraduccionCargada = CargarTraduccionDeQt();                                                                    \
        Prueba prueba;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&prueba, argc, argv);                                                                      \
    }
