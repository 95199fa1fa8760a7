// The main window as the user meets it: title, identity, geometry, menu, names, tab order, start
// state and the two ways of ending the program.

#include "Campos.h"
#include "Unit1.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTranslator>
#include <QWindow>

#include <memory>

namespace {

const QString Titulo = QStringLiteral("Orlaveta 1.0.4 (Build 2)");

// The design's rectangles are for a font whose line is 13 pixels high.
int Escalado(const QWidget* ventana, int longitud)
{
    return qRound(longitud * QFontMetrics(ventana->font()).height() / 13.0);
}

// Whether a control may run wider than its design to show its whole text, and which of its edges
// then stays where the design puts it.
enum class Crece { No, ALaDerecha, ALaIzquierda };

} // namespace

Q_DECLARE_METATYPE(Crece)

class TstVentana : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void identidad();
    void titulo();
    void areaCliente();
    void rectangulos_data();
    void rectangulos();
    void tamanoFijo();
    void centrada();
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
    std::unique_ptr<TFrmPrincipal> ventana_;
};

void TstVentana::init()
{
    ventana_ = std::make_unique<TFrmPrincipal>();
    ventana_->show();
    ventana_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ventana_.get()));
}

void TstVentana::cleanup()
{
    ventana_.reset();
    QCOMPARE(FrmPrincipal, nullptr);
}

void TstVentana::identidad()
{
    QCOMPARE(FrmPrincipal, ventana_.get());
    QCOMPARE(ventana_->AppName, QStringLiteral("Orlaveta"));
    QCOMPARE(ventana_->AppVersion, QStringLiteral("1.0.4 (Build 2)"));
    QCOMPARE(ventana_->AppAuthor, QStringLiteral("Tolvaque"));
    QCOMPARE(ventana_->AppComments, QStringLiteral("Programa gratuito"));
}

void TstVentana::titulo()
{
    QCOMPARE(ventana_->windowTitle(), Titulo);
    QCOMPARE(ventana_->windowHandle()->title(), Titulo);
    QCOMPARE(QGuiApplication::applicationDisplayName(), Titulo);
    // The platform adds " — <display name>" to a title that does not already end with it; this
    // one does, so the system shows it bare.
    QVERIFY(ventana_->windowHandle()->title().endsWith(QGuiApplication::applicationDisplayName()));
}

void TstVentana::areaCliente()
{
    const QWidget* area = ventana_->centralWidget();
    QVERIFY(area);
    QCOMPARE(area->size(), QSize(Escalado(ventana_.get(), 322), Escalado(ventana_.get(), 471)));
    QVERIFY(ventana_->MainMenu1->isVisible());
    QCOMPARE(ventana_->menuBar(), ventana_->MainMenu1);
    QCOMPARE(ventana_->MainMenu1->objectName(), QStringLiteral("MainMenu1"));
    QCOMPARE(area->y(), ventana_->MainMenu1->geometry().bottom() + 1);
    QCOMPARE(area->x(), 0);
    QCOMPARE(ventana_->size(), QSize(area->width(), ventana_->MainMenu1->height() + area->height()));

    QCOMPARE(ventana_->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(ventana_->font().pixelSize(), 11);
}

void TstVentana::rectangulos_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QRect>("diseno");
    QTest::addColumn<Crece>("crece");

    const QString cliente; // the client area itself
    const QString p1 = QStringLiteral("GroupBox1");
    const QString p2 = QStringLiteral("GroupBox2");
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
    QCOMPARE(control->parentWidget(), padre);
    QVERIFY(control->isVisible());

    const auto e = [this](int v) { return Escalado(ventana_.get(), v); };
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
            QVERIFY2(real.right() <= esperado.right(), qPrintable(QString::number(real.right())));
        }
        QCOMPARE(real.height(), esperado.height());
        QVERIFY2(real.width() >= esperado.width(), qPrintable(QString::number(real.width())));
        QVERIFY(real.width() >= control->sizeHint().width());
    } else {
        QCOMPARE(real, esperado);
    }
}

void TstVentana::tamanoFijo()
{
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
    QVERIFY(ventana_->windowHandle()->flags() == flags);

    ventana_->resize(tamano + QSize(100, 80));
    QCOMPARE(ventana_->size(), tamano);
    ventana_->resize(tamano - QSize(100, 80));
    QCOMPARE(ventana_->size(), tamano);
}

void TstVentana::centrada()
{
    const QRect pantalla = ventana_->screen()->availableGeometry();
    const QPoint diferencia = ventana_->frameGeometry().center() - pantalla.center();
    QVERIFY2(qAbs(diferencia.x()) <= 1 && qAbs(diferencia.y()) <= 1,
        qPrintable(QStringLiteral("%1,%2").arg(diferencia.x()).arg(diferencia.y())));
}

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

    const QList<QWidget*> conEseNombre = ventana_->findChildren<QWidget*>(nombre);
    QCOMPARE(conEseNombre.size(), 1);
    QWidget* control = conEseNombre.first();

    // The object name is the one the window's own member carries.
    const QHash<QString, QWidget*> miembros = {
        {QStringLiteral("GroupBox1"), ventana_->GroupBox1},
        {QStringLiteral("GroupBox2"), ventana_->GroupBox2},
        {QStringLiteral("Label1"), ventana_->Label1},
        {QStringLiteral("Label2"), ventana_->Label2},
        {QStringLiteral("Label3"), ventana_->Label3},
        {QStringLiteral("MemoPrevAdorno1"), ventana_->MemoPrevAdorno1},
        {QStringLiteral("BtnRetroceder1"), ventana_->BtnRetroceder1},
        {QStringLiteral("BtnBorrar1"), ventana_->BtnBorrar1},
        {QStringLiteral("ListBox1"), ventana_->ListBox1},
        {QStringLiteral("ListBox2"), ventana_->ListBox2},
        {QStringLiteral("ListBox3"), ventana_->ListBox3},
        {QStringLiteral("ListBox4"), ventana_->ListBox4},
        {QStringLiteral("BtnCopiar1"), ventana_->BtnCopiar1},
        {QStringLiteral("TxtNick"), ventana_->TxtNick},
        {QStringLiteral("BtnRetroceder2"), ventana_->BtnRetroceder2},
        {QStringLiteral("BtnBorrar2"), ventana_->BtnBorrar2},
        {QStringLiteral("RadBtnTipo1"), ventana_->RadBtnTipo1},
        {QStringLiteral("RadBtnTipo2"), ventana_->RadBtnTipo2},
        {QStringLiteral("TxtPrevAdorno2"), ventana_->TxtPrevAdorno2},
        {QStringLiteral("BtnCrearAdorno"), ventana_->BtnCrearAdorno},
        {QStringLiteral("BtnCopiar2"), ventana_->BtnCopiar2},
    };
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
    QHelpEvent ayuda(QEvent::ToolTip, centro, boton->mapToGlobal(centro));
    QApplication::sendEvent(boton, &ayuda);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), pista);
    QToolTip::hideText();
}

void TstVentana::menu_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("dentroDe");

    QTest::newRow("Archivo1") << QStringLiteral("Archivo1") << QStringLiteral("&Archivo") << QString();
    QTest::newRow("Salir1") << QStringLiteral("Salir1") << QStringLiteral("&Salir") << QStringLiteral("Archivo1");
    QTest::newRow("Ayuda1") << QStringLiteral("Ayuda1") << QStringLiteral("A&yuda") << QString();
    QTest::newRow("Acercade1") << QStringLiteral("Acercade1") << QStringLiteral("&Acerca de...")
                               << QStringLiteral("Ayuda1");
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
        accion = desplegable->menuAction();
        QVERIFY(ventana_->MainMenu1->actions().contains(accion));
    } else {
        auto* desplegable = ventana_->MainMenu1->findChild<QMenu*>(dentroDe);
        QVERIFY(desplegable);
        const QList<QAction*> acciones = desplegable->actions();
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
    QTest::addColumn<QString>("como");

    QTest::newRow("Archivo > Salir with the mouse") << QStringLiteral("raton");
    QTest::newRow("Alt+A, S") << QStringLiteral("teclas");
    QTest::newRow("the title bar's close button") << QStringLiteral("cerrar");
}

// Every way out ends the event loop the same way, with Qt's own quit, so Qt gets to hand the
// clipboard over on exit.
void TstVentana::fin()
{
    QFETCH(QString, como);

    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    QSignalSpy ultimaCerrada(qApp, &QGuiApplication::lastWindowClosed);
    QSignalSpy aPuntoDeSalir(qApp, &QCoreApplication::aboutToQuit);
    TFrmPrincipal* ventana = ventana_.get();

    QTimer::singleShot(0, ventana, [ventana, como] {
        if (como == u"raton") {
            QMenuBar* barra = ventana->MainMenu1;
            QTest::mouseClick(
                barra, Qt::LeftButton, {}, barra->actionGeometry(ventana->Archivo1->menuAction()).center());
            QTRY_VERIFY(ventana->Archivo1->isVisible());
            QTest::mouseClick(
                ventana->Archivo1, Qt::LeftButton, {}, ventana->Archivo1->actionGeometry(ventana->Salir1).center());
        } else if (como == u"teclas") {
            QTest::keyClick(ventana, Qt::Key_A, Qt::AltModifier);
            QTRY_VERIFY(ventana->Archivo1->isVisible());
            QTest::keyClick(ventana->Archivo1, Qt::Key_S);
        } else {
            // What the window system sends when its close button is pressed.
            QCloseEvent cierre;
            QCoreApplication::sendEvent(ventana->windowHandle(), &cierre);
        }
    });
    // Whatever goes wrong, the loop ends, with another code.
    QTimer plazo;
    plazo.setSingleShot(true);
    connect(&plazo, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    plazo.start(5000);

    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(ultimaCerrada.count(), 1);
    QCOMPARE(aPuntoDeSalir.count(), 1);
    QVERIFY(!ventana->isVisible());
    QCOMPARE(FrmPrincipal, ventana);
}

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
            QWidget* esperado = orden[i % orden.size()];
            QVERIFY2(QApplication::focusWidget() == esperado,
                qPrintable(QStringLiteral("after Tab %1 the focus is in %2, not %3")
                               .arg(i)
                               .arg(QApplication::focusWidget()->objectName(), esperado->objectName())));
        }
    }
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        for (qsizetype i = orden.size() - 1; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QWidget* esperado = orden[i];
            QVERIFY2(QApplication::focusWidget() == esperado,
                qPrintable(QStringLiteral("after Shift+Tab the focus is in %1, not %2")
                               .arg(QApplication::focusWidget()->objectName(), esperado->objectName())));
        }
    }
    // Tab inserted nothing on the way.
    QVERIFY(ventana_->MemoPrevAdorno1->toPlainText().isEmpty());
    QVERIFY(ventana_->TxtNick->text().isEmpty());
    QCOMPARE(ventana_->GroupBox1->focusPolicy(), Qt::NoFocus);
    QCOMPARE(ventana_->GroupBox2->focusPolicy(), Qt::NoFocus);
}

void TstVentana::estadoInicial()
{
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
    QCOMPARE(ventana_->GroupBox1->title(), QStringLiteral(" Nick personalizado "));
    QCOMPARE(ventana_->GroupBox2->title(), QStringLiteral(" Nick rápido "));
}

int main(int argc, char* argv[])
{
    QApplication aplicacion(argc, argv);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    // As the program does: Qt's own texts in Spanish.
    QTranslator traductor;
    if (traductor.load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&traductor);
    TstVentana prueba;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&prueba, argc, argv);
}

#include "tst_ventana.moc"
