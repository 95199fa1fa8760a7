// The About box through the real widgets: what it shows and in which fonts, its size, how it is
// opened from the menu and closed, what it does to the main window while open, and where it opens.

#include "About.h"
#include "Campos.h"
#include "Unit1.h"

#include "Comun.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

#ifdef Q_OS_WIN
#include <qt_windows.h>

#include <string>
#endif

using namespace Qt::StringLiterals;

namespace {

enum class Cierre { Intro, IntroNumerico, Espacio, Clic, BotonCerrar };

#ifdef Q_OS_WIN
// The face GDI itself gives for a request of the font's family, height, weight and slant: the
// system's own choice, without Qt's font matching.
QString CaraDeGdi(const QFont& fuente)
{
    LOGFONTW pedido {};
    pedido.lfHeight = -fuente.pixelSize();
    pedido.lfWeight = fuente.bold() ? FW_BOLD : FW_NORMAL;
    pedido.lfItalic = fuente.italic();
    pedido.lfCharSet = DEFAULT_CHARSET;
    const std::wstring familia = fuente.family().left(LF_FACESIZE - 1).toStdWString();
    familia.copy(pedido.lfFaceName, familia.size());
    HFONT gdi = CreateFontIndirectW(&pedido);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ antes = SelectObject(dc, gdi);
    wchar_t cara[LF_FACESIZE] {};
    GetTextFaceW(dc, LF_FACESIZE, cara);
    SelectObject(dc, antes);
    DeleteDC(dc);
    DeleteObject(gdi);
    return QString::fromWCharArray(cara);
}
#endif

} // namespace

Q_DECLARE_METATYPE(Cierre)

class TstAbout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void creadaOculta();
    void textos_data();
    void textos();
    void textosDeLaVentanaPrincipal();
    void fuentes_data();
    void fuentes();
    void fuenteDelNombre();
    void rectangulos_data();
    void rectangulos();
    void tamanoFijo();
    void barraDeTitulo();
    void aceptarTieneElFoco();
    void cierre_data();
    void cierre();
    void escapeNoHaceNada();
    void ventanaPrincipalBloqueada();
    void focoVuelve_data();
    void focoVuelve();
    void posicion();
    void minimizadaSola();
    void cadaVezLosMismosTextos();

private:
    // Chooses "Acerca de..." and runs `mientras` with the box open; returns once the box has closed.
    // A box that `mientras` leaves open is closed with the result -1, so the test fails instead of
    // waiting for ever.
    void ConLaCajaAbierta(const std::function<void()>& mientras);

    // What the window manager does when the box closes: the main window is made active again.
    // The offscreen platform has none.
    void VolverALaVentanaPrincipal();

    std::unique_ptr<TFrmPrincipal> ventana_;
    std::unique_ptr<TAboutBox> caja_;
};

void TstAbout::initTestCase()
{
    // The program's own icon, which the About box is not to show.
    QPixmap lapiz(16, 16);
    lapiz.fill(Qt::yellow);
    QApplication::setWindowIcon(QIcon(lapiz));
}

void TstAbout::init()
{
    // The box is a child of the main window, which deletes it too: it goes first, also when a
    // failed init() left the last ones behind (QtTest skips cleanup() then).
    caja_.reset();
    ventana_ = std::make_unique<TFrmPrincipal>();
    caja_ = std::make_unique<TAboutBox>(ventana_.get());
    ventana_->show();
    ventana_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ventana_.get()));
}

void TstAbout::cleanup()
{
    caja_.reset();
    ventana_.reset();
}

void TstAbout::ConLaCajaAbierta(const std::function<void()>& mientras)
{
    // Not qWaitForWindowActive: a dialog counts as active while its main window is.
    bool esLaCaja = false;
    const bool abierta = ConLaCaja([this] { ventana_->Acercade1->trigger(); },
        [&](QDialog* caja) {
            esLaCaja = caja == caja_.get();
            if (esLaCaja)
                mientras();
        },
        Cajas::Primera, AlFrente::Esperar);
    QVERIFY2(abierta && esLaCaja, "the About box did not open");
    QVERIFY(!caja_->isVisible());
}

void TstAbout::VolverALaVentanaPrincipal()
{
    ventana_->activateWindow();
    QVERIFY(QTest::qWaitFor([this] { return QApplication::activeWindow() == ventana_.get(); }));
}

void TstAbout::creadaOculta()
{
    QCOMPARE(AboutBox, caja_.get());
    QVERIFY(!caja_->isVisible());
    QCOMPARE(caja_->parentWidget(), ventana_.get());
}

void TstAbout::textos_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("texto");
    QTest::newRow("título") << u"AboutBox"_s << u"Orlaveta"_s;
    QTest::newRow("nombre") << u"LblAppName"_s << u"Orlaveta"_s;
    QTest::newRow("versión") << u"LblAppVersion"_s << u"Versión "_s + VersionEsperada;
    QTest::newRow("autor") << u"LblAppAuthor"_s << u"by Tolvaque"_s;
    QTest::newRow("comentario") << u"LblAppComments"_s << u"Programa gratuito"_s;
    QTest::newRow("botón") << u"OKButton"_s << u"Aceptar"_s;
}

void TstAbout::textos()
{
    QFETCH(QString, control);
    QFETCH(QString, texto);
    if (control == caja_->objectName())
        QCOMPARE(caja_->windowTitle(), texto);
    else if (auto* etiqueta = caja_->findChild<QLabel*>(control))
        QCOMPARE(etiqueta->text(), texto);
    else if (auto* boton = caja_->findChild<QPushButton*>(control))
        QCOMPARE(boton->text(), texto);
    else
        QFAIL("no such control");
}

void TstAbout::textosDeLaVentanaPrincipal()
{
    // The labels come from the main window's identity texts as they are when the box is created.
    caja_.reset();
    ventana_->AppName = u"Otro"_s;
    ventana_->AppVersion = u"2.0"_s;
    ventana_->AppAuthor = u"Alguien"_s;
    ventana_->AppComments = u"Nada"_s;
    caja_ = std::make_unique<TAboutBox>(ventana_.get());
    QCOMPARE(caja_->windowTitle(), u"Otro"_s);
    QCOMPARE(caja_->LblAppName->text(), u"Otro"_s);
    QCOMPARE(caja_->LblAppVersion->text(), u"Versión 2.0"_s);
    QCOMPARE(caja_->LblAppAuthor->text(), u"by Alguien"_s);
    QCOMPARE(caja_->LblAppComments->text(), u"Nada"_s);
}

void TstAbout::fuentes_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("familia");
    QTest::addColumn<int>("altura");
    QTest::addColumn<bool>("negrita");
    QTest::addColumn<bool>("cursiva");
    const QString sans = u"MS Sans Serif"_s;
    const QString palatino = u"Palatino Linotype"_s;
    QTest::newRow("el diálogo") << u"AboutBox"_s << sans << 11 << false << false;
    QTest::newRow("nombre") << u"LblAppName"_s << palatino << 16 << true << true;
    QTest::newRow("versión") << u"LblAppVersion"_s << sans << 11 << false << false;
    QTest::newRow("autor") << u"LblAppAuthor"_s << sans << 11 << true << false;
    QTest::newRow("comentario") << u"LblAppComments"_s << sans << 11 << false << false;
    QTest::newRow("Aceptar") << u"OKButton"_s << sans << 11 << false << false;
}

void TstAbout::fuentes()
{
    QFETCH(QString, control);
    QFETCH(QString, familia);
    QFETCH(int, altura);
    QFETCH(bool, negrita);
    QFETCH(bool, cursiva);
    const QWidget* widget = control == caja_->objectName() ? caja_.get() : caja_->findChild<QWidget*>(control);
    QVERIFY(widget);
    const QFont fuente = widget->font();
    QCOMPARE(fuente.family(), familia);
    QCOMPARE(fuente.pixelSize(), altura);
    QCOMPARE(fuente.bold(), negrita);
    QCOMPARE(fuente.italic(), cursiva);
}

void TstAbout::fuenteDelNombre()
{
    const QFontInfo real(caja_->LblAppName->font());
#ifdef Q_OS_WIN
    // Windows has Palatino Linotype (the tests' wine prefix has URW's P052 under that name, as
    // fontconfig offers it on Linux): the face is the one the system gives for the same request.
    QCOMPARE(real.family(), CaraDeGdi(caja_->LblAppName->font()));
    QCOMPARE(real.family(), u"Palatino Linotype"_s);
#else
    // URW's P052 (fonts-urw-base35), metrically the same as Palatino, is what fontconfig offers for it.
    // Qt names the foundry too, "P052 [urw]", when another package has a font of that name.
    QVERIFY2(real.family().section(u' ', 0, 0) == u"P052"_s, qPrintable(real.family()));
#endif
    QVERIFY(real.bold());
    QVERIFY(real.italic());
}

void TstAbout::rectangulos_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("diseno");
    QTest::newRow("nombre") << u"LblAppName"_s << QRect(8, 8, 154, 25);
    QTest::newRow("versión") << u"LblAppVersion"_s << QRect(8, 47, 154, 13);
    QTest::newRow("autor") << u"LblAppAuthor"_s << QRect(8, 66, 154, 13);
    QTest::newRow("comentario") << u"LblAppComments"_s << QRect(8, 98, 154, 13);
    QTest::newRow("Aceptar") << u"OKButton"_s << QRect(48, 127, 75, 25);
}

void TstAbout::rectangulos()
{
    QFETCH(QString, control);
    QFETCH(QRect, diseno);
    const auto escalar = [this](int v) { return Escalado(caja_.get(), v); };
    auto* widget = caja_->findChild<QWidget*>(control);
    QVERIFY(widget);
    caja_->show(); // laid out as shown: nothing may move or grow then
    QVERIFY(QTest::qWaitForWindowExposed(caja_.get()));
    QCOMPARE(widget->geometry(),
        QRect(escalar(diseno.x()), escalar(diseno.y()), escalar(diseno.width()), escalar(diseno.height())));
    if (auto* etiqueta = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(etiqueta->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QVERIFY(!etiqueta->wordWrap());
    }
    caja_->hide();
}

void TstAbout::tamanoFijo()
{
    const QSize cliente(Escalado(caja_.get(), 169), Escalado(caja_.get(), 161));
    QCOMPARE(caja_->size(), cliente);
    QCOMPARE(caja_->minimumSize(), cliente);
    QCOMPARE(caja_->maximumSize(), cliente);
    QVERIFY(!caja_->isSizeGripEnabled());
}

void TstAbout::barraDeTitulo()
{
    const Qt::WindowFlags banderas = caja_->windowFlags();
    QCOMPARE(banderas & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(banderas & Qt::CustomizeWindowHint);
    QVERIFY(banderas & Qt::WindowTitleHint);
    QVERIFY(banderas & Qt::WindowCloseButtonHint);
    // Qt itself adds the system menu hint for the close button, except on Windows, where a dialog
    // without it gets a title bar with no icon.
    for (Qt::WindowType no :
        {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint})
        QVERIFY2(!(banderas & no), qPrintable(QString::number(no, 16)));
    // No icon, although the program has one.
    QVERIFY(!QApplication::windowIcon().isNull());
    QVERIFY(caja_->windowIcon().isNull());
}

void TstAbout::aceptarTieneElFoco()
{
    ConLaCajaAbierta([this] {
        QCOMPARE(QApplication::focusWidget(), caja_->OKButton);
        QVERIFY(caja_->OKButton->isDefault());
        QTest::keyClick(caja_->OKButton, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), caja_->OKButton);
    });
}

void TstAbout::cierre_data()
{
    QTest::addColumn<Cierre>("como");
    QTest::addColumn<int>("resultado");
    QTest::newRow("Intro") << Cierre::Intro << int(QDialog::Accepted);
    QTest::newRow("Intro del teclado numérico") << Cierre::IntroNumerico << int(QDialog::Accepted);
    QTest::newRow("Espacio") << Cierre::Espacio << int(QDialog::Accepted);
    QTest::newRow("clic en Aceptar") << Cierre::Clic << int(QDialog::Accepted);
    QTest::newRow("botón de cerrar o Alt+F4") << Cierre::BotonCerrar << int(QDialog::Rejected);
}

void TstAbout::cierre()
{
    QFETCH(Cierre, como);
    QFETCH(int, resultado);
    caja_->setResult(-2);
    ConLaCajaAbierta([this, como] {
        QWidget* foco = QApplication::focusWidget();
        switch (como) {
        case Cierre::Intro:
            QTest::keyClick(foco, Qt::Key_Return);
            break;
        case Cierre::IntroNumerico:
            QTest::keyClick(foco, Qt::Key_Enter, Qt::KeypadModifier);
            break;
        case Cierre::Espacio:
            QTest::keyClick(foco, Qt::Key_Space);
            break;
        case Cierre::Clic:
            QTest::mouseClick(caja_->OKButton, Qt::LeftButton);
            break;
        case Cierre::BotonCerrar: {
            // What the window manager sends for the title bar's close button and for Alt+F4.
            QCloseEvent cerrar;
            QApplication::sendEvent(caja_->windowHandle(), &cerrar);
            break;
        }
        }
    });
    QCOMPARE(caja_->result(), resultado);
}

void TstAbout::escapeNoHaceNada()
{
    caja_->setResult(-2);
    ConLaCajaAbierta([this] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(caja_.get(), Qt::Key_Escape);
        QVERIFY(caja_->isVisible());
        QCOMPARE(QApplication::focusWidget(), caja_->OKButton);
        QTest::keyClick(caja_->OKButton, Qt::Key_Return);
    });
    QCOMPARE(caja_->result(), int(QDialog::Accepted));
}

void TstAbout::ventanaPrincipalBloqueada()
{
    // A click on "Borrar todo" and a key for the preview, both sent to the main window as the window
    // system would: neither may get through while the box is open.
    QWindow* principal = ventana_->windowHandle();
    const QPoint borrar = ventana_->BtnBorrar1->mapTo(ventana_.get(), ventana_->BtnBorrar1->rect().center());
    ventana_->MemoPrevAdorno1->setPlainText(u"xy"_s);
    ventana_->MemoPrevAdorno1->setFocus();
    ConLaCajaAbierta([&] {
        QCOMPARE(QApplication::activeModalWidget(), caja_.get());
        QCOMPARE(caja_->windowModality(), Qt::ApplicationModal);
        QTest::mouseClick(principal, Qt::LeftButton, {}, borrar);
        QTest::keyClick(principal, Qt::Key_Z);
        QVERIFY(caja_->isVisible());
        QCOMPARE(ventana_->MemoPrevAdorno1->Texto(), u"xy"_s);
        QTest::keyClick(caja_->OKButton, Qt::Key_Return);
    });
    // Once it is closed the same events reach the main window.
    VolverALaVentanaPrincipal();
    QTest::mouseClick(principal, Qt::LeftButton, {}, borrar);
    QCOMPARE(ventana_->MemoPrevAdorno1->Texto(), QString());
}

void TstAbout::focoVuelve_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("vista previa del nick personalizado") << u"MemoPrevAdorno1"_s;
    QTest::newRow("campo del nick") << u"TxtNick"_s;
    QTest::newRow("Crear adorno") << u"BtnCrearAdorno"_s;
}

void TstAbout::focoVuelve()
{
    QFETCH(QString, control);
    auto* widget = ventana_->findChild<QWidget*>(control);
    QVERIFY(widget);
    widget->setFocus();
    QCOMPARE(QApplication::focusWidget(), widget);
    ConLaCajaAbierta([this] { QTest::keyClick(caja_->OKButton, Qt::Key_Space); });
    VolverALaVentanaPrincipal();
    QCOMPARE(QApplication::focusWidget(), widget);
}

void TstAbout::posicion()
{
    // The main window in a corner: the box is centred on the screen, not over its main window.
    ventana_->move(0, 0);
    const QRect pantalla = ventana_->screen()->availableGeometry();
    ConLaCajaAbierta([&] {
        const QPoint diferencia = caja_->frameGeometry().center() - pantalla.center();
        QVERIFY2(qAbs(diferencia.x()) <= 1 && qAbs(diferencia.y()) <= 1,
            qPrintable(u"off centre by %1, %2"_s.arg(diferencia.x()).arg(diferencia.y())));
        // The user drags it elsewhere, which reaches the widget from the window system.
        caja_->windowHandle()->setFramePosition(QPoint(40, 30));
        QTRY_COMPARE(caja_->pos(), QPoint(40, 30));
        QTest::keyClick(caja_->OKButton, Qt::Key_Return);
    });
    for (int vez = 0; vez < 2; ++vez) {
        ConLaCajaAbierta([this] {
            QCOMPARE(caja_->pos(), QPoint(40, 30));
            QTest::keyClick(caja_->OKButton, Qt::Key_Return);
        });
    }
}

void TstAbout::minimizadaSola()
{
    // A window manager minimises the box alone (the offscreen platform reports it as one would):
    // the main window goes with it, and brought back, it brings the box back.
    ConLaCajaAbierta([this] {
        caja_->windowHandle()->setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(ventana_->isMinimized());
        ventana_->windowHandle()->setWindowState(Qt::WindowNoState);
        QTRY_VERIFY(!caja_->isMinimized());
        QVERIFY(caja_->isVisible());
        QVERIFY(!ventana_->isMinimized());
    });
}

void TstAbout::cadaVezLosMismosTextos()
{
    for (int vez = 0; vez < 3; ++vez) {
        ConLaCajaAbierta([this] {
            QCOMPARE(caja_->windowTitle(), u"Orlaveta"_s);
            QCOMPARE(caja_->LblAppName->text(), u"Orlaveta"_s);
            QCOMPARE(caja_->LblAppVersion->text(), u"Versión "_s + VersionEsperada);
            QCOMPARE(caja_->LblAppAuthor->text(), u"by Tolvaque"_s);
            QCOMPARE(caja_->LblAppComments->text(), u"Programa gratuito"_s);
            QTest::keyClick(caja_->OKButton, Qt::Key_Return);
        });
        QCOMPARE(caja_->result(), int(QDialog::Accepted));
    }
}

QTEST_MAIN(TstAbout)
#include "tst_about.moc"
