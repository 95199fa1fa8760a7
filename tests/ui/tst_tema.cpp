// The light and dark styles through the real widgets: the portal's values, the dark palette's
// contrast against the light one's, pair by pair, and the palette both windows and the warning box
// take, drawn. Run with no session bus (see CMakeLists.txt): the test sets the style itself.

#include "About.h"
#include "Campos.h"
#include "Tema.h"
#include "Unit1.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// WCAG's contrast ratio of two colours.
double Luminancia(const QColor& color)
{
    // Undoes the sRGB gamma of one channel in 0..1: values up to 0.03928 lie on the straight part
    // of the curve, the rest on the power part. 0.5 gives ((0.5 + 0.055) / 1.055)^2.4, about
    // 0.214.
    const auto lineal = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    // The weights add up to 1, so black gives 0 and white gives 1, the range that Contraste
    // expects.
    return 0.2126 * lineal(color.redF()) + 0.7152 * lineal(color.greenF()) + 0.0722 * lineal(color.blueF());
}

double Contraste(const QColor& a, const QColor& b)
{
    const double la = Luminancia(a);
    const double lb = Luminancia(b);
    // The lighter colour goes on top whichever argument it came in, so the result is symmetric and
    // at least 1. The 0.05 also keeps black from dividing by zero: black and white give 1.05 /
    // 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The most common colour of a widget as drawn, and the highest contrast of any colour with it.
struct Dibujo {
    QColor fondo;
    double contraste = 0;
};

Dibujo Dibujar(QWidget* control)
{
    // The widget is painted into an image, so the measures come from the pixels the style draws
    // and not from the palette it was given.
    const QImage imagen = control->grab().toImage();
    QHash<QRgb, int> cuentas;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x)
            ++cuentas[imagen.pixel(x, y)];
    // The ground is taken to be the colour with the most pixels. The widget must have a size: an
    // empty image would leave the hash empty and masComun at its end, with no key to read.
    const auto masComun = std::max_element(cuentas.cbegin(), cuentas.cend());
    // The loop below also compares the ground with itself, which gives 1, so a widget drawn in a
    // single colour ends with a contrast of 1 and not 0.
    Dibujo dibujo {QColor(masComun.key()), 0};
    for (auto i = cuentas.cbegin(); i != cuentas.cend(); ++i)
        dibujo.contraste = std::max(dibujo.contraste, Contraste(dibujo.fondo, QColor(i.key())));
    return dibujo;
}

} // namespace

// The data tables carry their values in QVariant, so the types of their columns are declared to
// the metatype system.
Q_DECLARE_METATYPE(Estilo)
Q_DECLARE_METATYPE(QPalette::ColorGroup)
Q_DECLARE_METATYPE(QPalette::ColorRole)

class TstTema : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function and each of its data rows, so no
    // row sees a widget that another one changed.
    void init()
    {
        ventana_ = std::make_unique<TFrmPrincipal>();
        // Built second because it takes the main window as its argument.
        acercaDe_ = std::make_unique<TAboutBox>(ventana_.get());
        ventana_->show();
        QVERIFY(QTest::qWaitForWindowExposed(ventana_.get()));
    }

    void cleanup()
    {
        // The dialog goes before the window it was built on: if the window, as its parent, deleted
        // it first, this pointer would delete it again.
        acercaDe_.reset();
        ventana_.reset();
    }

    void estiloDelPortal_data()
    {
        QTest::addColumn<uint>("valor");
        QTest::addColumn<Estilo>("estilo");
        QTest::newRow("0: no preference") << 0u << Estilo::SinPreferencia;
        QTest::newRow("1: dark") << 1u << Estilo::Oscuro;
        QTest::newRow("2: light") << 2u << Estilo::Claro;
        // A value past the three known ones has to fall back to no preference.
        QTest::newRow("3: unknown") << 3u << Estilo::SinPreferencia;
    }

    void estiloDelPortal()
    {
        QFETCH(uint, valor);
        QFETCH(Estilo, estilo);
        QCOMPARE(EstiloDelPortal(valor), estilo);
    }

    // Every text on its ground has at least the contrast it has in the light palette (up to 7:1,
    // WCAG's enhanced level), and at least 4.5:1 (its minimum) even where the light one has less.
    void contraste_data()
    {
        QTest::addColumn<QPalette::ColorGroup>("grupo");
        QTest::addColumn<QPalette::ColorRole>("texto");
        QTest::addColumn<QPalette::ColorRole>("fondo");
        const struct {
            const char* nombre;
            QPalette::ColorRole texto, fondo;
        } pares[] = {
            {"window text", QPalette::WindowText, QPalette::Window},
            {"text", QPalette::Text, QPalette::Base},
            {"text, alternate rows", QPalette::Text, QPalette::AlternateBase},
            {"button text", QPalette::ButtonText, QPalette::Button},
            {"selected text", QPalette::HighlightedText, QPalette::Highlight},
            {"tooltip", QPalette::ToolTipText, QPalette::ToolTipBase},
        };
        // Six pairs in two colour groups make twelve rows; the three disabled ones below bring the
        // table to fifteen.
        for (const auto& par : pares) {
            QTest::addRow("%s", par.nombre) << QPalette::Active << par.texto << par.fondo;
            QTest::addRow("%s, inactive", par.nombre) << QPalette::Inactive << par.texto << par.fondo;
        }
        QTest::addRow("disabled window text") << QPalette::Disabled << QPalette::WindowText << QPalette::Window;
        QTest::addRow("disabled text") << QPalette::Disabled << QPalette::Text << QPalette::Base;
        QTest::addRow("disabled button text") << QPalette::Disabled << QPalette::ButtonText << QPalette::Button;
    }

    void contraste()
    {
        QFETCH(QPalette::ColorGroup, grupo);
        QFETCH(QPalette::ColorRole, texto);
        QFETCH(QPalette::ColorRole, fondo);
        // The reference comes from the style and not from QApplication::palette(), so it does not
        // depend on the palette the application holds at the moment.
        const QPalette claro = QApplication::style()->standardPalette();
        const QPalette oscuro = PaletaOscura();
        // Contraste ignores the order of its arguments, so dark text on a light ground would pass
        // the ratio below; this settles which of the two is the lighter.
        QVERIFY2(Luminancia(oscuro.color(grupo, fondo)) < Luminancia(oscuro.color(grupo, texto)), "light on dark");
        const double enElClaro = Contraste(claro.color(grupo, texto), claro.color(grupo, fondo));
        const double enElOscuro = Contraste(oscuro.color(grupo, texto), oscuro.color(grupo, fondo));
        // The bar follows the light palette between two limits: a light contrast of 21 asks for 7,
        // one of 5.2 asks for 5.2, and one of 3 asks for 4.5.
        QVERIFY2(enElOscuro >= std::max(4.5, std::min(enElClaro, 7.0)),
            qPrintable(QStringLiteral("%1:1 dark, %2:1 light").arg(enElOscuro).arg(enElClaro)));
    }

    // A KDE colour scheme as KDE writes it (Breeze Dark's colours), and none.
    void paletaDeKde()
    {
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        const QString ruta = carpeta.filePath(QStringLiteral("kdeglobals"));
        // The path names a file that has not been created yet, and the answer must be an empty
        // optional.
        QVERIFY(!PaletaDeKde(ruta));
        QFile archivo(ruta);
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        // The four foregrounds differ by a few units (252,252,252 for buttons, 250,251,252 for
        // views), so a role read from the wrong section does not match.
        archivo.write("[Colors:Button]\nBackgroundNormal=41,44,48\nForegroundNormal=252,252,252\n\n"
                      "[Colors:Selection]\nBackgroundNormal=61,174,233\nForegroundNormal=255,255,254\n\n"
                      "[Colors:View]\nBackgroundNormal=27,30,32\nForegroundNormal=250,251,252\n\n"
                      "[Colors:Window]\nBackgroundNormal=32,35,38\nForegroundNormal=251,252,253\n");
        // Closing flushes what was written; PaletaDeKde gets only the path, and could find the
        // file still empty.
        archivo.close();
        const std::optional<QPalette> paleta = PaletaDeKde(ruta);
        QVERIFY(paleta);
        const struct {
            QPalette::ColorRole papel;
            QColor color;
        } esperados[] = {
            {QPalette::Window, QColor(32, 35, 38)},
            {QPalette::WindowText, QColor(251, 252, 253)},
            {QPalette::Base, QColor(27, 30, 32)},
            {QPalette::Text, QColor(250, 251, 252)},
            {QPalette::Button, QColor(41, 44, 48)},
            {QPalette::ButtonText, QColor(252, 252, 252)},
            {QPalette::Highlight, QColor(61, 174, 233)},
            {QPalette::HighlightedText, QColor(255, 255, 254)},
        };
        // The scheme gives one set of colours, and both the active and the inactive group must
        // carry it unchanged.
        for (const auto& esperado : esperados) {
            QCOMPARE(paleta->color(QPalette::Active, esperado.papel), esperado.color);
            QCOMPARE(paleta->color(QPalette::Inactive, esperado.papel), esperado.color);
        }
        // Disabled texts dimmed towards the ground, still lighter than it on a dark scheme.
        QVERIFY(Luminancia(paleta->color(QPalette::Disabled, QPalette::Text))
            > Luminancia(paleta->color(QPalette::Disabled, QPalette::Base)));
        // With the check above, this places the disabled text strictly between its ground and the
        // active text.
        QVERIFY(Luminancia(paleta->color(QPalette::Disabled, QPalette::Text))
            < Luminancia(paleta->color(QPalette::Active, QPalette::Text)));
    }

    // Dark and back: the windows' widgets, drawn, and a warning box made meanwhile.
    void oscuroYDeVuelta()
    {
        // Kept from before the Tema exists, as the reference for each way back to light further
        // down.
        const QPalette inicial = QApplication::palette();
        Tema tema;
        // Building a Tema changes nothing by itself; the palette moves only with Aplicar.
        QCOMPARE(tema.Actual(), Estilo::SinPreferencia);
        QCOMPARE(QApplication::palette(), inicial);

        tema.Aplicar(Estilo::Oscuro);
        const QPalette oscuro = PaletaOscura();
        // Five widgets of different kinds from the main window and a label from the About box, so
        // both windows are covered.
        const QList<QWidget*> controles = {ventana_->ListBox1, ventana_->ListBox4, ventana_->TxtNick,
            ventana_->MemoPrevAdorno1, ventana_->BtnCrearAdorno, acercaDe_->LblAppName};
        for (QWidget* control : controles) {
            // Retried to give the event loop time to bring the new palette to the widget. Once
            // Base has arrived, Text comes from the same palette and is compared at once.
            QTRY_COMPARE(control->palette().color(QPalette::Base), oscuro.color(QPalette::Base));
            QCOMPARE(control->palette().color(QPalette::Text), oscuro.color(QPalette::Text));
        }
        // The lists' glyphs, light on the lists' dark ground.
        const QList<QWidget*> listas = {ventana_->ListBox1, ventana_->ListBox2, ventana_->ListBox4};
        for (QWidget* lista : listas) {
            const Dibujo dibujo = Dibujar(lista);
            // The drawn ground must be the palette's Base to the exact value, which shows that the
            // list paints with the palette and not with a colour of its own.
            QCOMPARE(dibujo.fondo, oscuro.color(QPalette::Base));
            QVERIFY2(dibujo.contraste >= 7, qPrintable(QString::number(dibujo.contraste)));
        }
        // A disabled button still reads.
        ventana_->BtnCopiar1->setEnabled(false);
        const Dibujo apagado = Dibujar(ventana_->BtnCopiar1);
        QVERIFY2(apagado.contraste >= 4.5, qPrintable(QString::number(apagado.contraste)));
        ventana_->BtnCopiar1->setEnabled(true);

        // Built while the dark style is on and never shown: only the palette it picks up at
        // construction is looked at.
        QMessageBox aviso(
            QMessageBox::Warning, ventana_->AppName, QStringLiteral("Se requiere"), QMessageBox::Ok, ventana_.get());
        QCOMPARE(aviso.palette().color(QPalette::Window), oscuro.color(QPalette::Window));
        QCOMPARE(aviso.palette().color(QPalette::WindowText), oscuro.color(QPalette::WindowText));

        tema.Aplicar(Estilo::Claro);
        QCOMPARE(QApplication::palette(), inicial);
        QTRY_COMPARE(ventana_->ListBox1->palette().color(QPalette::Base), inicial.color(QPalette::Base));
        // A second trip into dark, to come back this time through no preference; both Claro and
        // SinPreferencia must restore the initial palette.
        tema.Aplicar(Estilo::Oscuro);
        tema.Aplicar(Estilo::SinPreferencia);
        QCOMPARE(QApplication::palette(), inicial);
    }

private:
    // Members are destroyed in reverse order, so with the window declared first the dialog still
    // goes before it, even if cleanup did not run.
    std::unique_ptr<TFrmPrincipal> ventana_;
    std::unique_ptr<TAboutBox> acercaDe_;
};

QTEST_MAIN(TstTema)
#include "tst_tema.moc"
