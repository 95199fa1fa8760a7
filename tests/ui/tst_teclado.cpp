// The main window as keyboard users meet it, through the real widgets: Enter presses the focused
// push button as Space does and does nothing anywhere else, and both editable fields come back from
// the menus, the About box, the warning box and another window with their selection and caret as
// they left them.

#include "About.h"
#include "Campos.h"
#include "Unit1.h"

#include "Comun.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

enum class Campo { Nick, Memo };

// A trip away from a field and back: through a menu, a modal box or another window, opened by the
// keyboard or by the mouse. Escape in a menu that was opened by a click leaves the menu bar with
// the focus, as Alt does, and a second Escape gives it back.
enum class Visita {
    MenuArchivoPorTeclas, // Alt+A, Escape, Escape
    MenuAyudaPorTeclas, // Alt+Y, Escape, Escape
    MenuConElRaton, // a click on "Archivo", Escape, Escape
    MenuCerradoConOtroClic, // a click on "Ayuda", another on it
    AcercaDePorTeclas, // Alt+Y, A, then Enter on "Aceptar"
    AcercaDeConElRaton, // "Ayuda" and "Acerca de..." clicked, then "Aceptar"
    AcercaDeCerradaPorLaBarra, // Alt+Y, A, then the title bar's close button
    AvisoPorTeclas, // Enter on "Crear adorno" with no nick, Enter on the box's button
    AvisoConElRaton, // the same by clicks
    OtraVentana, // another window comes to the front, then this one again
};

} // namespace

Q_DECLARE_METATYPE(Campo)
Q_DECLARE_METATYPE(Visita)

class TstTeclado : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void introPulsaElBoton_data();
    void introPulsaElBoton();
    void introConModificadoresNoPulsa_data();
    void introConModificadoresNoPulsa();
    void introEnElAviso_data();
    void introEnElAviso();
    void introFueraDeLosBotones_data();
    void introFueraDeLosBotones();
    void seleccionTrasLaVisita_data();
    void seleccionTrasLaVisita();

private:
    // A key as the user presses it: to the open popup menu, or else to the focused control.
    static void Tecla(Qt::Key tecla, Qt::KeyboardModifiers modificadores = {});
    // Runs `abrir`, which opens a modal box (the About box or the warning), and closes the box
    // meanwhile with `cerrar`, given the box; gives whether the box was seen.
    // What the window system does when a box closes or another window goes: this window comes to
    // the front again. The offscreen platform does not.
    void VolverALaVentana();
    void Visitar(Visita visita);
    Seleccion SeleccionDe(Campo campo) const;
    QWidget* Control(Campo campo) const;

    std::unique_ptr<TFrmPrincipal> ventana_;
    std::unique_ptr<TAboutBox> acercaDe_;
};

void TstTeclado::initTestCase()
{
    PrepararVentanas();
}

void TstTeclado::init()
{
    // The box is a child of the main window, which deletes it too: it goes first, also when a
    // failed init() left the last ones behind (QtTest skips cleanup() then).
    acercaDe_.reset();
    ventana_ = std::make_unique<TFrmPrincipal>();
    acercaDe_ = std::make_unique<TAboutBox>(ventana_.get());
    ventana_->Sorteo = [] { return std::size_t {3}; };
    MostrarActiva(ventana_.get());
}

void TstTeclado::cleanup()
{
    acercaDe_.reset();
    ventana_.reset();
}

void TstTeclado::Tecla(Qt::Key tecla, Qt::KeyboardModifiers modificadores)
{
    QWidget* destino = QApplication::activePopupWidget();
    if (!destino)
        destino = QApplication::focusWidget();
    QVERIFY(destino);
    QTest::keyClick(destino, tecla, modificadores);
}

void TstTeclado::VolverALaVentana()
{
    // Qt's active window, not isActiveWindow(): on Windows that asks the system, which activates
    // this window again the moment the other one goes, before Qt has handled the activation and
    // given the focus back.
    if (QApplication::activeWindow() != ventana_.get()) {
        ventana_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ventana_.get()));
    }
}

QWidget* TstTeclado::Control(Campo campo) const
{
    return campo == Campo::Nick ? static_cast<QWidget*>(ventana_->TxtNick) : ventana_->MemoPrevAdorno1;
}

Seleccion TstTeclado::SeleccionDe(Campo campo) const
{
    return campo == Campo::Memo ? ::SeleccionDe(ventana_->MemoPrevAdorno1) : ::SeleccionDe(ventana_->TxtNick);
}

void TstTeclado::introPulsaElBoton_data()
{
    QTest::addColumn<QString>("boton");
    QTest::addColumn<Qt::Key>("tecla");
    QTest::addColumn<Qt::KeyboardModifiers>("modificadores");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("previa");
    QTest::addColumn<QString>("portapapeles");
    QTest::addColumn<QString>("foco");

    // Before: "ab" in the composer, "Pepe" in the nick, the preview made with pair 3 and the next
    // draw pair 7, "lo de antes" on the clipboard.
    const QString previa = u"¨°o.O Pepe O.o°¨"_s;
    const QString antes = u"lo de antes"_s;
    // clang-format off
    const struct {
        const char* boton;
        QString memo, nick, previa, portapapeles;
        const char* foco;
    } filas[] = {
        {"BtnRetroceder1", u"a"_s,  u"Pepe"_s, previa, antes,   "MemoPrevAdorno1"},
        {"BtnBorrar1",     u""_s,   u"Pepe"_s, previa, antes,   "MemoPrevAdorno1"},
        {"BtnCopiar1",     u"ab"_s, u"Pepe"_s, previa, u"ab"_s, "MemoPrevAdorno1"},
        {"BtnRetroceder2", u"ab"_s, u"Pep"_s,  previa, antes,   "TxtNick"},
        {"BtnBorrar2",     u"ab"_s, u""_s,     u""_s,  antes,   "TxtNick"},
        {"BtnCrearAdorno", u"ab"_s, u"Pepe"_s, u"(¯`·._) Pepe (¯`·._)"_s, antes, "TxtNick"},
        {"BtnCopiar2",     u"ab"_s, u"Pepe"_s, previa, previa,  "TxtNick"},
    };
    // clang-format on
    const struct {
        const char* nombre;
        Qt::Key tecla;
        Qt::KeyboardModifiers modificadores;
    } teclas[] = {
        {"Intro", Qt::Key_Return, Qt::NoModifier},
        {"Intro del teclado numérico", Qt::Key_Enter, Qt::KeypadModifier},
        {"Espacio", Qt::Key_Space, Qt::NoModifier},
    };
    for (const auto& f : filas) {
        for (const auto& t : teclas) {
            QTest::addRow("%s, %s", f.boton, t.nombre)
                << QString::fromLatin1(f.boton) << t.tecla << t.modificadores << f.memo << f.nick << f.previa
                << f.portapapeles << QString::fromLatin1(f.foco);
        }
    }
}

// Enter on a focused push button of the main window presses it as Space does: the button goes down
// on the press and clicks once on the release, and its handler does its work.
void TstTeclado::introPulsaElBoton()
{
    QFETCH(QString, boton);
    QFETCH(Qt::Key, tecla);
    QFETCH(Qt::KeyboardModifiers, modificadores);
    QFETCH(QString, memo);
    QFETCH(QString, nick);
    QFETCH(QString, previa);
    QFETCH(QString, portapapeles);
    QFETCH(QString, foco);

    QTest::keyClicks(ventana_->MemoPrevAdorno1, u"ab"_s);
    QTest::mouseClick(ventana_->TxtNick, Qt::LeftButton);
    QTest::keyClicks(ventana_->TxtNick, u"Pepe"_s);
    QTest::mouseClick(ventana_->BtnCrearAdorno, Qt::LeftButton);
    ventana_->Sorteo = [] { return std::size_t {7}; };
    QGuiApplication::clipboard()->setText(u"lo de antes"_s);
    auto* pulsado = ventana_->findChild<QPushButton*>(boton);
    QVERIFY(pulsado);
    pulsado->setFocus(Qt::TabFocusReason);
    QSignalSpy bajado(pulsado, &QPushButton::pressed);
    QSignalSpy clics(pulsado, &QPushButton::clicked);

    QTest::keyPress(pulsado, tecla, modificadores);
    QVERIFY(pulsado->isDown());
    QCOMPARE(bajado.count(), 1);
    QCOMPARE(clics.count(), 0);
    QTest::keyRelease(pulsado, tecla, modificadores);

    QVERIFY(!pulsado->isDown());
    QCOMPARE(bajado.count(), 1);
    QCOMPARE(clics.count(), 1);
    QCOMPARE(ventana_->MemoPrevAdorno1->Texto(), memo);
    QCOMPARE(ventana_->TxtNick->text(), nick);
    QCOMPARE(ventana_->TxtPrevAdorno2->text(), previa);
    QCOMPARE(QGuiApplication::clipboard()->text(), portapapeles);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), foco);
}

void TstTeclado::introConModificadoresNoPulsa_data()
{
    QTest::addColumn<Qt::Key>("tecla");
    QTest::addColumn<Qt::KeyboardModifiers>("modificadores");
    QTest::newRow("Ctrl+Intro") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Mayús+Intro") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Alt+Intro del teclado numérico") << Qt::Key_Enter << (Qt::AltModifier | Qt::KeypadModifier);
}

// Enter with a modifier is another key: it presses nothing, and the button is not left down.
void TstTeclado::introConModificadoresNoPulsa()
{
    QFETCH(Qt::Key, tecla);
    QFETCH(Qt::KeyboardModifiers, modificadores);
    QPushButton* boton = ventana_->BtnBorrar1;
    QTest::keyClicks(ventana_->MemoPrevAdorno1, u"ab"_s);
    boton->setFocus(Qt::TabFocusReason);
    QSignalSpy clics(boton, &QPushButton::clicked);

    QTest::keyPress(boton, tecla, modificadores);
    QVERIFY(!boton->isDown());
    QTest::keyRelease(boton, tecla, modificadores);

    QVERIFY(!boton->isDown());
    QCOMPARE(clics.count(), 0);
    QCOMPARE(ventana_->MemoPrevAdorno1->Texto(), u"ab"_s);
    QCOMPARE(QApplication::focusWidget(), boton);
}

void TstTeclado::introEnElAviso_data()
{
    QTest::addColumn<Qt::Key>("tecla");
    QTest::addColumn<Qt::KeyboardModifiers>("modificadores");
    QTest::newRow("Intro") << Qt::Key_Return << Qt::KeyboardModifiers();
    QTest::newRow("Intro del teclado numérico") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

// Enter on "Crear adorno" with too short a nick brings the warning up once; Enter there presses its
// button, and the focus goes back to the nick with the caret at its end.
void TstTeclado::introEnElAviso()
{
    QFETCH(Qt::Key, tecla);
    QFETCH(Qt::KeyboardModifiers, modificadores);
    QTest::mouseClick(ventana_->TxtNick, Qt::LeftButton);
    QTest::keyClicks(ventana_->TxtNick, u"P"_s);
    ventana_->BtnCrearAdorno->setFocus(Qt::TabFocusReason);
    QSignalSpy clics(ventana_->BtnCrearAdorno, &QPushButton::clicked);
    int avisos = 0;
    QString texto;

    const bool vista = ConLaCaja([&] { QTest::keyClick(ventana_->BtnCrearAdorno, tecla, modificadores); },
        [&](QDialog* caja) {
            ++avisos;
            if (auto* aviso = qobject_cast<QMessageBox*>(caja))
                texto = aviso->text();
            QTest::keyClick(QApplication::focusWidget(), tecla, modificadores);
            QVERIFY(!caja->isVisible());
            QCOMPARE(caja->result(), int(QMessageBox::Ok));
        });

    QVERIFY(vista);
    QCOMPARE(avisos, 1);
    QCOMPARE(texto, u"Se requiere como mínimo 2 caracteres en el campo Nick "_s);
    QCOMPARE(clics.count(), 1);
    VolverALaVentana();
    QCOMPARE(QApplication::focusWidget(), ventana_->TxtNick);
    QCOMPARE(ventana_->TxtNick->cursorPosition(), 1);
    QVERIFY(ventana_->TxtPrevAdorno2->text().isEmpty());
}

void TstTeclado::introFueraDeLosBotones_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<Qt::Key>("tecla");
    QTest::addColumn<Qt::KeyboardModifiers>("modificadores");
    for (const char* control : {"MemoPrevAdorno1", "ListBox1", "ListBox2", "ListBox3", "ListBox4", "TxtNick",
             "RadBtnTipo1", "TxtPrevAdorno2"}) {
        QTest::addRow("%s, Intro", control)
            << QString::fromLatin1(control) << Qt::Key_Return << Qt::KeyboardModifiers();
        QTest::addRow("%s, Intro del teclado numérico", control)
            << QString::fromLatin1(control) << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
}

// Everywhere else Enter does nothing: no button is pressed, nothing is typed or picked, no box
// comes up and the focus stays.
void TstTeclado::introFueraDeLosBotones()
{
    QFETCH(QString, control);
    QFETCH(Qt::Key, tecla);
    QFETCH(Qt::KeyboardModifiers, modificadores);
    QTest::keyClicks(ventana_->MemoPrevAdorno1, u"ab"_s);
    QTest::mouseClick(ventana_->TxtNick, Qt::LeftButton);
    QTest::keyClicks(ventana_->TxtNick, u"Pepe"_s);
    QTest::mouseClick(ventana_->BtnCrearAdorno, Qt::LeftButton);
    const QString previa = ventana_->TxtPrevAdorno2->text();
    ventana_->ListBox2->setCurrentRow(4);
    auto* destino = ventana_->findChild<QWidget*>(control);
    QVERIFY(destino);
    destino->setFocus(Qt::TabFocusReason);
    QList<std::shared_ptr<QSignalSpy>> clics;
    for (QPushButton* boton : ventana_->findChildren<QPushButton*>())
        clics.append(std::make_shared<QSignalSpy>(boton, &QPushButton::clicked));
    QSignalSpy elegidas(ventana_->ListBox2, &ListaPaleta::Elegida);

    const bool caja = ConLaCaja([&] { QTest::keyClick(destino, tecla, modificadores); }, [](QDialog*) {});

    QVERIFY(!caja);
    for (const auto& c : clics)
        QCOMPARE(c->count(), 0);
    QCOMPARE(elegidas.count(), 0);
    QCOMPARE(ventana_->MemoPrevAdorno1->Texto(), u"ab"_s);
    QCOMPARE(ventana_->TxtNick->text(), u"Pepe"_s);
    QCOMPARE(ventana_->TxtPrevAdorno2->text(), previa);
    QCOMPARE(ventana_->ListBox2->currentRow(), 4);
    QVERIFY(ventana_->RadBtnTipo1->isChecked());
    QCOMPARE(QApplication::focusWidget(), destino);
}

void TstTeclado::Visitar(Visita visita)
{
    QMenuBar* barra = ventana_->MainMenu1;
    const auto clicEnLaBarra = [barra](QMenu* menu) {
        Clic(barra, barra->actionGeometry(menu->menuAction()).center());
    };
    const auto acercaDePorTeclas = [this] {
        Tecla(Qt::Key_Y, Qt::AltModifier);
        QTRY_VERIFY(ventana_->Ayuda1->isVisible());
        Tecla(Qt::Key_A);
    };
    bool caja = false;
    switch (visita) {
    case Visita::MenuArchivoPorTeclas:
    case Visita::MenuAyudaPorTeclas: {
        QMenu* menu = visita == Visita::MenuArchivoPorTeclas ? ventana_->Archivo1 : ventana_->Ayuda1;
        Tecla(visita == Visita::MenuArchivoPorTeclas ? Qt::Key_A : Qt::Key_Y, Qt::AltModifier);
        QTRY_VERIFY(menu->isVisible());
        Tecla(Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        // The first Escape closes the menu and leaves the menu bar with the focus; the second
        // gives the focus back.
        QCOMPARE(QApplication::focusWidget(), barra);
        Tecla(Qt::Key_Escape);
        break;
    }
    case Visita::MenuConElRaton:
        clicEnLaBarra(ventana_->Archivo1);
        QTRY_VERIFY(ventana_->Archivo1->isVisible());
        Tecla(Qt::Key_Escape);
        QTRY_VERIFY(!ventana_->Archivo1->isVisible());
        QCOMPARE(QApplication::focusWidget(), barra);
        Tecla(Qt::Key_Escape);
        break;
    case Visita::MenuCerradoConOtroClic:
        clicEnLaBarra(ventana_->Ayuda1);
        QTRY_VERIFY(ventana_->Ayuda1->isVisible());
        clicEnLaBarra(ventana_->Ayuda1);
        QTRY_VERIFY(!ventana_->Ayuda1->isVisible());
        break;
    case Visita::AcercaDePorTeclas:
        caja = ConLaCaja(acercaDePorTeclas, [](QDialog*) { Tecla(Qt::Key_Return); });
        break;
    case Visita::AcercaDeConElRaton:
        caja = ConLaCaja(
            [&] {
                clicEnLaBarra(ventana_->Ayuda1);
                QTRY_VERIFY(ventana_->Ayuda1->isVisible());
                Clic(ventana_->Ayuda1, ventana_->Ayuda1->actionGeometry(ventana_->Acercade1).center());
            },
            [this](QDialog*) { QTest::mouseClick(acercaDe_->OKButton, Qt::LeftButton); });
        break;
    case Visita::AcercaDeCerradaPorLaBarra:
        caja = ConLaCaja(acercaDePorTeclas, [](QDialog* acercaDe) {
            // What the window manager sends for the title bar's close button.
            QCloseEvent cerrar;
            QApplication::sendEvent(acercaDe->windowHandle(), &cerrar);
        });
        break;
    case Visita::AvisoPorTeclas:
        caja = ConLaCaja(
            [this] {
                ventana_->BtnCrearAdorno->setFocus(Qt::TabFocusReason);
                Tecla(Qt::Key_Return);
            },
            [](QDialog*) { Tecla(Qt::Key_Return); });
        break;
    case Visita::AvisoConElRaton:
        caja = ConLaCaja([this] { QTest::mouseClick(ventana_->BtnCrearAdorno, Qt::LeftButton); },
            [](QDialog* aviso) {
                const QList<QAbstractButton*> botones = static_cast<QMessageBox*>(aviso)->buttons();
                QCOMPARE(botones.size(), 1);
                QTest::mouseClick(botones.first(), Qt::LeftButton);
            });
        break;
    case Visita::OtraVentana: {
        QWidget otra;
        otra.setWindowTitle(u"Otro programa"_s);
        otra.resize(200, 100);
        otra.show();
        otra.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&otra));
        QVERIFY(!ventana_->isActiveWindow());
        break;
    }
    }
    const bool conCaja = visita == Visita::AcercaDePorTeclas || visita == Visita::AcercaDeConElRaton
        || visita == Visita::AcercaDeCerradaPorLaBarra || visita == Visita::AvisoPorTeclas
        || visita == Visita::AvisoConElRaton;
    QCOMPARE(caja, conCaja);
    VolverALaVentana();
}

void TstTeclado::seleccionTrasLaVisita_data()
{
    QTest::addColumn<Campo>("campo");
    QTest::addColumn<Visita>("visita");
    QTest::addColumn<Seleccion>("seleccion");

    const struct {
        const char* nombre;
        Visita visita;
    } visitas[] = {
        {"Alt+A, Escape, Escape", Visita::MenuArchivoPorTeclas},
        {"Alt+Y, Escape, Escape", Visita::MenuAyudaPorTeclas},
        {"clic en Archivo, Escape, Escape", Visita::MenuConElRaton},
        {"dos clics en Ayuda", Visita::MenuCerradoConOtroClic},
        {"diálogo Acerca de con Alt+Y, A, cerrado con Intro", Visita::AcercaDePorTeclas},
        {"diálogo Acerca de con el ratón", Visita::AcercaDeConElRaton},
        {"diálogo Acerca de cerrado con la barra de título", Visita::AcercaDeCerradaPorLaBarra},
        {"aviso con Intro", Visita::AvisoPorTeclas},
        {"aviso con el ratón", Visita::AvisoConElRaton},
        {"otra ventana", Visita::OtraVentana},
    };
    const struct {
        const char* nombre;
        Seleccion seleccion;
    } selecciones[] = {
        {"caracteres 1 a 3 elegidos hacia delante", {1, 3}},
        {"caracteres 1 a 3 elegidos hacia atrás", {3, 1}},
        {"cursor tras Pe", {2, 2}},
    };
    for (Campo campo : {Campo::Nick, Campo::Memo}) {
        for (const auto& v : visitas) {
            // The warning comes from "Crear adorno", which then sets the nick's caret itself.
            const bool aviso = v.visita == Visita::AvisoPorTeclas || v.visita == Visita::AvisoConElRaton;
            if (aviso && campo == Campo::Nick)
                continue;
            for (const auto& s : selecciones)
                QTest::addRow("%s, %s, %s", campo == Campo::Nick ? "nick" : "previa", v.nombre, s.nombre)
                    << campo << v.visita << s.seleccion;
        }
    }
}

// A field comes back from a menu, a modal box or another window as it was left: its text, its
// selection and the end of the selection the caret stands at.
void TstTeclado::seleccionTrasLaVisita()
{
    QFETCH(Campo, campo);
    QFETCH(Visita, visita);
    QFETCH(Seleccion, seleccion);

    QWidget* control = Control(campo);
    QTest::mouseClick(
        control == ventana_->MemoPrevAdorno1 ? ventana_->MemoPrevAdorno1->viewport() : control, Qt::LeftButton);
    QTest::keyClicks(control, u"Pepe"_s);
    if (campo == Campo::Nick) {
        ventana_->TxtNick->setSelection(seleccion.ancla, seleccion.cursor - seleccion.ancla);
    } else {
        QTextCursor cursor = ventana_->MemoPrevAdorno1->textCursor();
        cursor.setPosition(seleccion.ancla);
        cursor.setPosition(seleccion.cursor, QTextCursor::KeepAnchor);
        ventana_->MemoPrevAdorno1->setTextCursor(cursor);
    }
    QCOMPARE(SeleccionDe(campo), seleccion);
    QCOMPARE(QApplication::focusWidget(), control);

    Visitar(visita);
    if (QTest::currentTestFailed())
        return;

    if (visita == Visita::AvisoPorTeclas || visita == Visita::AvisoConElRaton) {
        // The warning leaves the focus in the nick; the composer kept everything meanwhile, and
        // has it when the focus comes back to it.
        QCOMPARE(QApplication::focusWidget(), ventana_->TxtNick);
        QCOMPARE(SeleccionDe(campo), seleccion);
        ventana_->BtnRetroceder1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ventana_->BtnRetroceder1, Qt::Key_Backtab, Qt::ShiftModifier);
    }
    QCOMPARE(QApplication::focusWidget(), control);
    QCOMPARE(campo == Campo::Nick ? ventana_->TxtNick->text() : ventana_->MemoPrevAdorno1->Texto(), u"Pepe"_s);
    QCOMPARE(SeleccionDe(campo), seleccion);
}

ORLAVETA_TEST_MAIN(TstTeclado)

#include "tst_teclado.moc"
