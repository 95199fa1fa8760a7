// The main window as the user meets it: title, identity, geometry, menu, names, tab order, start
// state and the two ways of ending the program.

#include "Campos.h"
#include "Unit1.h"

#include "Comun.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Compared with the widget title, the platform window title and the application display name in
// titulo, so the three checks cannot drift apart when the expected version changes.
const QString Titulo = u"Orlaveta "_s + VersionEsperada;

// The ways out of the program that fin takes.
enum class Salida { MenuConElRaton, MenuConTeclas, BotonDeCerrar };

// Whether a control may run wider than its design to show its whole text, and which of its edges
// then stays where the design puts it.
enum class Crece { No, ALaDerecha, ALaIzquierda };

} // namespace

// The data tables carry these enums as column values, and QTest handles column types through the
// metatype system. The macro specialises a Qt template, so it has to stand at global scope, after
// the unnamed namespace has closed.
Q_DECLARE_METATYPE(Salida)
Q_DECLARE_METATYPE(Crece)

class TstVentana : public QObject {
    Q_OBJECT

private slots:
    // QTest calls init and cleanup around every data row, not just around every test function, so
    // no row sees text, focus or window state left by another.
    void init();
    void cleanup();

    void identidad();
    void titulo();
    void areaCliente();
    void rectangulos_data();
    void rectangulos();
    void tamanoFijo();
    void centrada();
    void noSeMaximiza_data();
    void noSeMaximiza();
    void nombres_data();
    void nombres();
    void pistas_data();
    void pistas();
    void menu_data();
    void menu();
    void fin_data();
    void fin();
    void ordenDeTab();
    void estadoInicial();

private:
    // Sole owner of the window under test. Tests may take raw pointers from it, but only cleanup
    // destroys it.
    std::unique_ptr<TFrmPrincipal> ventana_;
};

// Builds a new window and waits until it is active. The wait matters because
// QApplication::focusWidget() gives nothing useful while no window of the program is active, and
// the keyboard tests rely on it. If the wait fails, the test function itself is not run.
void TstVentana::init()
{
    // Set before the window is built, so that its fonts and the sizes that depend on them are
    // worked out at 96 DPI and not at the resolution of the machine running the test.
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    ventana_ = std::make_unique<TFrmPrincipal>();
    ventana_->show();
    ventana_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ventana_.get()));
}

// Destroying the window must also set the global FrmPrincipal back to null, otherwise the next row
// would start with a pointer to a dead window.
void TstVentana::cleanup()
{
    ventana_.reset();
    QCOMPARE(FrmPrincipal, nullptr);
}

void TstVentana::identidad()
{
    // No test assigns this global, so building the window in init must have set it.
    QCOMPARE(FrmPrincipal, ventana_.get());
    QCOMPARE(ventana_->AppName, u"Orlaveta"_s);
    QCOMPARE(ventana_->AppVersion, VersionEsperada);
    QCOMPARE(ventana_->AppAuthor, u"Tolvaque"_s);
    QCOMPARE(ventana_->AppComments, u"Programa gratuito"_s);
}

void TstVentana::titulo()
{
    QCOMPARE(ventana_->windowTitle(), Titulo);
    // The QWindow behind the widget exists only once the window has been created on the platform,
    // which show() in init has done.
    QCOMPARE(ventana_->windowHandle()->title(), Titulo);
    // The platform adds " — <display name>" to a title that does not already end with it; the
    // display name is the title itself, so the system shows it bare.
    QCOMPARE(QGuiApplication::applicationDisplayName(), Titulo);
}

void TstVentana::areaCliente()
{
    const QWidget* area = ventana_->centralWidget();
    QVERIFY(area);
    // The design size goes through Escalado, as the rectangles in rectangulos do, so the test
    // holds at whatever scale the window uses.
    QCOMPARE(area->size(), QSize(Escalado(ventana_.get(), 322), Escalado(ventana_.get(), 471)));
    QVERIFY(ventana_->MainMenu1->isVisible());
    // QMainWindow::menuBar() makes an empty bar when none was set, so the comparison with the
    // member proves that MainMenu1 is really the installed one.
    QCOMPARE(ventana_->menuBar(), ventana_->MainMenu1);
    QCOMPARE(ventana_->MainMenu1->objectName(), u"MainMenu1"_s);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a bar at y 0 with
    // height 22 has bottom 21, and the client area must begin at 22.
    QCOMPARE(area->y(), ventana_->MainMenu1->geometry().bottom() + 1);
    QCOMPARE(area->x(), 0);
    // Bar and client area account for the whole window. A status bar or tool bar would add to the
    // height and fail here.
    QCOMPARE(ventana_->size(), QSize(area->width(), ventana_->MainMenu1->height() + area->height()));

    QCOMPARE(ventana_->font().family(), u"Tahoma"_s);
    // pixelSize() returns -1 for a font whose size was given in points, so this also checks that
    // the size was set in pixels.
    QCOMPARE(ventana_->font().pixelSize(), 11);
}

// Each rectangle is x, y, width, height in unscaled design units, relative to the control's
// parent. The figures can be checked against each other: in GroupBox1 the right-hand controls end
// at the same place, 156 + 140 = 171 + 125 = 11 + 285 = 296, and in the client area GroupBox1 ends
// at 8 + 306 = 314, which leaves 8 of the 322.
void TstVentana::rectangulos_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QRect>("diseno");
    QTest::addColumn<Crece>("crece");

    const QString cliente; // the client area itself
    const QString p1 = u"GroupBox1"_s;
    const QString p2 = u"GroupBox2"_s;
    struct Fila {
        const char* nombre;
        QString panel;
        QRect rect;
        Crece crece;
    };
    constexpr Crece no = Crece::No, derecha = Crece::ALaDerecha, izquierda = Crece::ALaIzquierda;
    // clang-format off
    const Fila filas[] = {
        {"GroupBox1",       cliente, {8,   4,   306, 273}, no},
        {"GroupBox2",       cliente, {8,   279, 306, 184}, no},
        {"Label1",          p1,      {11,  21,  133, 13},  derecha},
        {"MemoPrevAdorno1", p1,      {11,  37,  285, 36},  no},
        {"BtnRetroceder1",  p1,      {11,  77,  140, 18},  no},
        {"BtnBorrar1",      p1,      {156, 77,  140, 18},  no},
        {"ListBox1",        p1,      {11,  99,  50,  134}, no},
        {"ListBox2",        p1,      {67,  99,  42,  134}, no},
        {"ListBox3",        p1,      {115, 99,  50,  134}, no},
        {"ListBox4",        p1,      {171, 99,  125, 134}, no},
        {"BtnCopiar1",      p1,      {11,  239, 285, 24},  no},
        {"Label2",          p2,      {11,  21,  23,  13},  derecha},
        {"TxtNick",         p2,      {11,  37,  285, 21},  no},
        {"BtnRetroceder2",  p2,      {11,  62,  140, 18},  no},
        {"BtnBorrar2",      p2,      {156, 62,  140, 18},  no},
        {"Label3",          p2,      {11,  84,  133, 13},  derecha},
        {"RadBtnTipo1",     p2,      {187, 82,  51,  17},  izquierda},
        {"RadBtnTipo2",     p2,      {249, 82,  51,  17},  izquierda},
        {"TxtPrevAdorno2",  p2,      {11,  101, 285, 21},  no},
        {"BtnCrearAdorno",  p2,      {11,  126, 285, 18},  no},
        {"BtnCopiar2",      p2,      {11,  150, 285, 24},  no},
    };
    // clang-format on
    for (const Fila& f : filas)
        QTest::newRow(f.nombre) << QString::fromLatin1(f.nombre) << f.panel << f.rect << f.crece;
}

void TstVentana::rectangulos()
{
    QFETCH(QString, nombre);
    QFETCH(QString, panel);
    QFETCH(QRect, diseno);
    QFETCH(Crece, crece);

    auto* control = ventana_->findChild<QWidget*>(nombre);
    QVERIFY(control);
    const QWidget* padre = panel.isEmpty() ? ventana_->centralWidget() : ventana_->findChild<QWidget*>(panel);
    // geometry() is relative to the parent, so the numbers compared below mean nothing unless the
    // parent is the expected one.
    QCOMPARE(control->parentWidget(), padre);
    QVERIFY(control->isVisible());

    const auto e = [this](int v) { return Escalado(ventana_.get(), v); };
    // The four numbers are scaled one by one. The expected right edge therefore follows from the
    // scaled x plus the scaled width, which may differ by rounding from scaling the right edge
    // itself.
    const QRect esperado(e(diseno.x()), e(diseno.y()), e(diseno.width()), e(diseno.height()));
    const QRect real = control->geometry();
    if (crece != Crece::No) {
        // A label or radio button may run wider than its design to show its whole text: a label
        // to the right, a style button to the left, never past the right edge of its design (the
        // pair as a whole: tst_escalas).
        if (crece == Crece::ALaDerecha) {
            QCOMPARE(real.topLeft(), esperado.topLeft());
        } else {
            QCOMPARE(real.top(), esperado.top());
            // right() is the last column inside the rectangle. At design scale RadBtnTipo1 has 187
            // + 51 - 1 = 237, so a button 60 wide has to start at 178 or further left.
            QVERIFY2(real.right() <= esperado.right(), qPrintable(QString::number(real.right())));
        }
        QCOMPARE(real.height(), esperado.height());
        QVERIFY2(real.width() >= esperado.width(), qPrintable(QString::number(real.width())));
        // Being at least as wide as the design is not enough: the size hint is the width the
        // control asks for to show its text in the current font.
        QVERIFY(real.width() >= control->sizeHint().width());
    } else {
        QCOMPARE(real, esperado);
    }
}

void TstVentana::tamanoFijo()
{
    // Equal minimum and maximum sizes are what fixes the window. The widget's limits and those of
    // its platform window are checked apart, because only the latter reach the window system.
    const QSize tamano = ventana_->size();
    QCOMPARE(ventana_->minimumSize(), tamano);
    QCOMPARE(ventana_->maximumSize(), tamano);
    // The limits the window system gets, so that the border cannot be dragged.
    QCOMPARE(ventana_->windowHandle()->minimumSize(), tamano);
    QCOMPARE(ventana_->windowHandle()->maximumSize(), tamano);

    const Qt::WindowFlags flags = ventana_->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    // The flags just checked belong to the widget; the title bar buttons depend on those of the
    // platform window, so both sets must agree.
    QVERIFY(ventana_->windowHandle()->flags() == flags);

    // Both directions are tried because each limit stops only one of them: without a maximum the
    // window would grow, without a minimum it would shrink.
    ventana_->resize(tamano + QSize(100, 80));
    QCOMPARE(ventana_->size(), tamano);
    ventana_->resize(tamano - QSize(100, 80));
    QCOMPARE(ventana_->size(), tamano);
}

// The frame, title bar included, is centred in the part of the screen that panels leave free. One
// pixel of difference is allowed because centres are whole numbers: on a screen 801 wide the
// centre is 400, while a frame 322 wide placed at 239 spans 239 to 560 and has its centre at 399.
void TstVentana::centrada()
{
    const QRect pantalla = ventana_->screen()->availableGeometry();
    const QPoint diferencia = ventana_->frameGeometry().center() - pantalla.center();
    QVERIFY2(qAbs(diferencia.x()) <= 1 && qAbs(diferencia.y()) <= 1,
        qPrintable(u"%1,%2"_s.arg(diferencia.x()).arg(diferencia.y())));
}

void TstVentana::noSeMaximiza_data()
{
    QTest::addColumn<Qt::WindowState>("estado");
    QTest::newRow("maximizada") << Qt::WindowMaximized;
    QTest::newRow("a pantalla completa") << Qt::WindowFullScreen;
}

void TstVentana::noSeMaximiza()
{
    // What a desktop does despite the fixed size (Qt's own title bar on Wayland, a compositor's
    // shortcut) reaches the window as a change of its state (the offscreen platform reports none
    // of its own): the window goes back to its size.
    QFETCH(Qt::WindowState, estado);
    const QSize tamano = ventana_->size();
    ventana_->setWindowState(estado);
    // The new state has to be visible straight after the call, so the window may undo it only
    // later, from the event loop. QTRY_COMPARE runs that loop while it waits; undoing the change
    // within setWindowState would fail here.
    QCOMPARE(ventana_->windowState(), estado);
    QTRY_COMPARE(ventana_->windowState(), Qt::WindowNoState);
    QCOMPARE(ventana_->size(), tamano);
}

// The second column is UTF-8 because of its accents; read as Latin-1, each accented letter would
// turn into two characters. Fields drop the colon that their label keeps, as in "Nick" for TxtNick
// and "Nick:" for Label2, and the group boxes are named without the spaces that surround their
// titles.
void TstVentana::nombres_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("nombreAccesible");

    // Buttons are named by their caption, fields by the label before them; the two previews,
    // which share a label, by their panel as well.
    // clang-format off
    const char* const filas[][2] = {
        {"MemoPrevAdorno1", "Previsualización del adorno (Nick personalizado)"},
        {"BtnRetroceder1",  "Retroceder"},
        {"BtnBorrar1",      "Borrar todo"},
        {"ListBox1",        "Letras"},
        {"ListBox2",        "Símbolos"},
        {"ListBox3",        "Emoticonos"},
        {"ListBox4",        "Adornos"},
        {"BtnCopiar1",      "Copiar nick adornado al portapapeles"},
        {"TxtNick",         "Nick"},
        {"BtnRetroceder2",  "Retroceder"},
        {"BtnBorrar2",      "Borrar todo"},
        {"RadBtnTipo1",     "Tipo 1"},
        {"RadBtnTipo2",     "Tipo 2"},
        {"TxtPrevAdorno2",  "Previsualización del adorno (Nick rápido)"},
        {"BtnCrearAdorno",  "Crear adorno"},
        {"BtnCopiar2",      "Copiar nick adornado al portapapeles"},
        {"GroupBox1",       "Nick personalizado"},
        {"GroupBox2",       "Nick rápido"},
        {"Label1",          "Previsualización del adorno:"},
        {"Label2",          "Nick:"},
        {"Label3",          "Previsualización del adorno:"},
    };
    // clang-format on
    for (const auto& f : filas)
        QTest::newRow(f[0]) << QString::fromLatin1(f[0]) << QString::fromUtf8(f[1]);
}

void TstVentana::nombres()
{
    QFETCH(QString, nombre);
    QFETCH(QString, nombreAccesible);

    // findChild would quietly return the first match. Asking for all of them makes a repeated
    // object name fail.
    const QList<QWidget*> conEseNombre = ventana_->findChildren<QWidget*>(nombre);
    QCOMPARE(conEseNombre.size(), 1);
    QWidget* control = conEseNombre.first();

    // The object name is the one the window's own member carries.
    const QHash<QString, QWidget*> miembros = {
        {u"GroupBox1"_s, ventana_->GroupBox1},
        {u"GroupBox2"_s, ventana_->GroupBox2},
        {u"Label1"_s, ventana_->Label1},
        {u"Label2"_s, ventana_->Label2},
        {u"Label3"_s, ventana_->Label3},
        {u"MemoPrevAdorno1"_s, ventana_->MemoPrevAdorno1},
        {u"BtnRetroceder1"_s, ventana_->BtnRetroceder1},
        {u"BtnBorrar1"_s, ventana_->BtnBorrar1},
        {u"ListBox1"_s, ventana_->ListBox1},
        {u"ListBox2"_s, ventana_->ListBox2},
        {u"ListBox3"_s, ventana_->ListBox3},
        {u"ListBox4"_s, ventana_->ListBox4},
        {u"BtnCopiar1"_s, ventana_->BtnCopiar1},
        {u"TxtNick"_s, ventana_->TxtNick},
        {u"BtnRetroceder2"_s, ventana_->BtnRetroceder2},
        {u"BtnBorrar2"_s, ventana_->BtnBorrar2},
        {u"RadBtnTipo1"_s, ventana_->RadBtnTipo1},
        {u"RadBtnTipo2"_s, ventana_->RadBtnTipo2},
        {u"TxtPrevAdorno2"_s, ventana_->TxtPrevAdorno2},
        {u"BtnCrearAdorno"_s, ventana_->BtnCrearAdorno},
        {u"BtnCopiar2"_s, ventana_->BtnCopiar2},
    };
    // value() returns null for a name that is not in the table, so a row added to nombres_data
    // without its entry here fails instead of passing unnoticed.
    QCOMPARE(control, miembros.value(nombre));

    // What a screen reader gets, asked through the accessibility interface.
    QAccessibleInterface* interfaz = QAccessible::queryAccessibleInterface(control);
    QVERIFY(interfaz);
    QCOMPARE(interfaz->text(QAccessible::Name), nombreAccesible);
    if (auto* boton = qobject_cast<QAbstractButton*>(control))
        QCOMPARE(interfaz->text(QAccessible::Name), boton->text());
}

void TstVentana::pistas_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("pista");

    // clang-format off
    const char* const filas[][3] = {
        {"BtnRetroceder1", "Retroceder", "Eliminar caracter de la posición actual"},
        {"BtnBorrar1",     "Borrar todo", "Borrar todo el adorno"},
        {"BtnCopiar1",     "Copiar nick adornado al portapapeles", "Copiar el nick adornado al portapapeles"},
        {"BtnRetroceder2", "Retroceder", "Eliminar caracter de la posición actual"},
        {"BtnBorrar2",     "Borrar todo", "Borrar todo el nick"},
        {"BtnCrearAdorno", "Crear adorno", "Crear adorno"},
        {"BtnCopiar2",     "Copiar nick adornado al portapapeles", "Copiar el nick adornado al portapapeles"},
    };
    // clang-format on
    for (const auto& f : filas)
        QTest::newRow(f[0]) << QString::fromLatin1(f[0]) << QString::fromUtf8(f[1]) << QString::fromUtf8(f[2]);
}

void TstVentana::pistas()
{
    QFETCH(QString, nombre);
    QFETCH(QString, texto);
    QFETCH(QString, pista);

    auto* boton = ventana_->findChild<QPushButton*>(nombre);
    QVERIFY(boton);
    QCOMPARE(boton->text(), texto);
    QCOMPARE(boton->toolTip(), pista);

    // The tooltip really shows when the pointer rests on the button.
    const QPoint centro = boton->rect().center();
    // The event carries the position twice, in the button's coordinates and in the screen's.
    // Sending it directly spares the test the hover delay.
    QHelpEvent ayuda(QEvent::ToolTip, centro, boton->mapToGlobal(centro));
    QApplication::sendEvent(boton, &ayuda);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), pista);
    // The tooltip is shared by the whole application, so one left showing could satisfy the
    // visibility check of the next row too early.
    QToolTip::hideText();
}

// An empty dentroDe marks a menu of the bar itself; otherwise it names the menu that holds the
// entry. The ampersands are checked as well because they set the mnemonics: the keyboard route in
// fin, Alt+A and then S, works through "&Archivo" and "&Salir", while "A&yuda" takes Y and leaves
// A free.
void TstVentana::menu_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("dentroDe");

    QTest::newRow("Archivo1") << u"Archivo1"_s << u"&Archivo"_s << QString();
    QTest::newRow("Salir1") << u"Salir1"_s << u"&Salir"_s << u"Archivo1"_s;
    QTest::newRow("Ayuda1") << u"Ayuda1"_s << u"A&yuda"_s << QString();
    QTest::newRow("Acercade1") << u"Acercade1"_s << u"&Acerca de..."_s << u"Ayuda1"_s;
}

void TstVentana::menu()
{
    QFETCH(QString, nombre);
    QFETCH(QString, texto);
    QFETCH(QString, dentroDe);

    QAction* accion = nullptr;
    if (dentroDe.isEmpty()) {
        auto* desplegable = ventana_->MainMenu1->findChild<QMenu*>(nombre);
        QVERIFY(desplegable);
        QCOMPARE(desplegable->title(), texto);
        // A drop-down sits in the bar through its menuAction(), whose text is the menu's title, so
        // the checks at the end serve both kinds of row.
        accion = desplegable->menuAction();
        QVERIFY(ventana_->MainMenu1->actions().contains(accion));
    } else {
        auto* desplegable = ventana_->MainMenu1->findChild<QMenu*>(dentroDe);
        QVERIFY(desplegable);
        const QList<QAction*> acciones = desplegable->actions();
        // Each drop-down must hold exactly one action. A new entry or a separator fails here and
        // calls for a change to this test as well as to the table.
        QCOMPARE(acciones.size(), 1);
        accion = acciones.first();
        QCOMPARE(accion->objectName(), nombre);
    }
    QCOMPARE(accion->text(), texto);
    QVERIFY(accion->shortcut().isEmpty());
    QVERIFY(accion->shortcuts().isEmpty());
}

void TstVentana::fin_data()
{
    QTest::addColumn<Salida>("como");

    QTest::newRow("Archivo > Salir con el ratón") << Salida::MenuConElRaton;
    QTest::newRow("Alt+A, S") << Salida::MenuConTeclas;
    QTest::newRow("botón de cerrar de la barra de título") << Salida::BotonDeCerrar;
}

// Every way out ends the event loop the same way, with Qt's own quit, so Qt gets to hand the
// clipboard over on exit.
void TstVentana::fin()
{
    QFETCH(Salida, como);

    // A precondition for the rest: the loop is expected to end because the last window closes.
    // With this setting off, closing would leave exec() running until the time limit.
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    QSignalSpy ultimaCerrada(qApp, &QGuiApplication::lastWindowClosed);
    QSignalSpy aPuntoDeSalir(qApp, &QCoreApplication::aboutToQuit);
    // Closing hides the window without deleting it, so this pointer still serves for the checks
    // after the loop.
    TFrmPrincipal* ventana = ventana_.get();

    // exec() blocks, so the action is queued beforehand and runs as soon as the loop starts. A
    // failing QTRY_VERIFY in here returns from the lambda only, not from fin; the time limit below
    // then ends the loop.
    QTimer::singleShot(0, ventana, [ventana, como] {
        switch (como) {
        case Salida::MenuConElRaton: {
            QMenuBar* barra = ventana->MainMenu1;
            Clic(barra, barra->actionGeometry(ventana->Archivo1->menuAction()).center());
            QTRY_VERIFY(ventana->Archivo1->isVisible());
            Clic(ventana->Archivo1, ventana->Archivo1->actionGeometry(ventana->Salir1).center());
            return;
        }
        case Salida::MenuConTeclas:
            // Alt+A goes to the window, which opens the menu, but the S goes to the open menu,
            // since that is where the mnemonic of its entry is handled.
            QTest::keyClick(ventana, Qt::Key_A, Qt::AltModifier);
            QTRY_VERIFY(ventana->Archivo1->isVisible());
            QTest::keyClick(ventana->Archivo1, Qt::Key_S);
            return;
        case Salida::BotonDeCerrar: {
            // What the window system sends when its close button is pressed.
            QCloseEvent cierre;
            // Sent to the platform window and not to the widget, so the close takes the route of a
            // real one. sendEvent does not take ownership, which is why the event can live on the
            // stack.
            QCoreApplication::sendEvent(ventana->windowHandle(), &cierre);
            return;
        }
        }
        // Each case returns, so this is reached only by a Salida value that has no case.
        QFAIL(qPrintable(u"a way out this test does not know: %1"_s.arg(int(como))));
    });
    // Whatever goes wrong, the loop ends, with another code.
    QTimer plazo;
    plazo.setSingleShot(true);
    connect(&plazo, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    // Five seconds, counted by the loop itself. The timer is local to this row, so it cannot fire
    // during a later one.
    plazo.start(5000);

    // A normal quit gives 0 and the time limit gives 1, so this line tells the two endings apart.
    QCOMPARE(QApplication::exec(), 0);
    // Exactly one signal of each kind: none would mean that the loop ended by another road, two
    // that the program was closed or told to quit twice.
    QCOMPARE(ultimaCerrada.count(), 1);
    QCOMPARE(aPuntoDeSalir.count(), 1);
    QVERIFY(!ventana->isVisible());
    QCOMPARE(FrmPrincipal, ventana);
}

// RadBtnTipo2 is absent on purpose of the order: in an exclusive group of radio buttons Tab stops
// only at the checked one, here RadBtnTipo1, and the arrow keys reach the other.
void TstVentana::ordenDeTab()
{
    const QList<QWidget*> orden = {
        ventana_->MemoPrevAdorno1,
        ventana_->BtnRetroceder1,
        ventana_->BtnBorrar1,
        ventana_->ListBox1,
        ventana_->ListBox2,
        ventana_->ListBox3,
        ventana_->ListBox4,
        ventana_->BtnCopiar1,
        ventana_->TxtNick,
        ventana_->BtnRetroceder2,
        ventana_->BtnBorrar2,
        ventana_->RadBtnTipo1,
        ventana_->TxtPrevAdorno2,
        ventana_->BtnCrearAdorno,
        ventana_->BtnCopiar2,
    };
    QCOMPARE(QApplication::focusWidget(), orden.first());

    // Twice round forwards, then twice round backwards.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        for (qsizetype i = 1; i <= orden.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // The list has 15 entries, so at i = 15 the index wraps to 0 and the round ends where
            // it began, ready for the second one.
            QWidget* esperado = orden[i % orden.size()];
            QVERIFY2(QApplication::focusWidget() == esperado,
                qPrintable(u"after Tab %1 the focus is in %2, not %3"_s.arg(i).arg(
                    QApplication::focusWidget()->objectName(), esperado->objectName())));
        }
    }
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        // The forward rounds leave the focus on entry 0, so the first step back must land on the
        // last entry, 14. Each round ends on entry 0 again.
        for (qsizetype i = orden.size() - 1; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QWidget* esperado = orden[i];
            QVERIFY2(QApplication::focusWidget() == esperado,
                qPrintable(u"after Shift+Tab the focus is in %1, not %2"_s.arg(
                    QApplication::focusWidget()->objectName(), esperado->objectName())));
        }
    }
    // Tab inserted nothing on the way.
    QVERIFY(ventana_->MemoPrevAdorno1->toPlainText().isEmpty());
    QVERIFY(ventana_->TxtNick->text().isEmpty());
    // The boxes only group their controls; if they took the focus, they would add stops to the
    // order above.
    QCOMPARE(ventana_->GroupBox1->focusPolicy(), Qt::NoFocus);
    QCOMPARE(ventana_->GroupBox2->focusPolicy(), Qt::NoFocus);
}

void TstVentana::estadoInicial()
{
    // Checks the window exactly as init leaves it, with no input sent: the user can start typing
    // in the first preview at once.
    QCOMPARE(QApplication::focusWidget(), ventana_->MemoPrevAdorno1);
    QVERIFY(ventana_->MemoPrevAdorno1->hasFocus());
    QVERIFY(ventana_->RadBtnTipo1->isChecked());
    QVERIFY(!ventana_->RadBtnTipo2->isChecked());
    QVERIFY(ventana_->MemoPrevAdorno1->toPlainText().isEmpty());
    QVERIFY(ventana_->TxtNick->text().isEmpty());
    QVERIFY(ventana_->TxtPrevAdorno2->text().isEmpty());
    QVERIFY(ventana_->TxtPrevAdorno2->isReadOnly());
    QVERIFY(!ventana_->TxtNick->isReadOnly());
    for (const ListaPaleta* lista : {ventana_->ListBox1, ventana_->ListBox2, ventana_->ListBox3, ventana_->ListBox4})
        QVERIFY(lista->selectedItems().isEmpty());
    // The spaces around the titles are part of the text. The accessible names checked in nombres
    // come without them.
    QCOMPARE(ventana_->GroupBox1->title(), u" Nick personalizado "_s);
    QCOMPARE(ventana_->GroupBox2->title(), u" Nick rápido "_s);
}

ORLAVETA_TEST_MAIN(TstVentana)

#include "tst_ventana.moc"
