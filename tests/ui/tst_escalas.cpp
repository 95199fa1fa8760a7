// The quick nick's style pair at each scale of the window: whatever font stands in for the
// design's Tahoma, and so whatever the window's scale and the width of "Tipo 1" and "Tipo 2", both
// buttons show their whole text and stay inside the panel's column, their right edges where the
// design puts them, and each takes clicks over the whole of its rectangle, which is where
// assistive technology is told it is.

#include "Unit1.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TstEscalas : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void parDeEstilos_data();
    void parDeEstilos();
};

void TstEscalas::cleanup()
{
    QFont::removeSubstitutions(u"Tahoma"_s);
}

void TstEscalas::parDeEstilos_data()
{
    // The fonts the program's dependencies install (fonts-dejavu-core, fonts-urw-base35), each in
    // Tahoma's place: lines of 13 to 16 pixels, so scales from 1 to about 1.23, and captions from
    // as narrow as the design's to several pixels wider. None: the system's own choice for Tahoma.
    QTest::addColumn<QString>("fuente");
    // The least width of each button, where it is known apart from the window's own scale.
    QTest::addColumn<int>("alMenos");
    for (const char* fuente :
        {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "Nimbus Sans", "C059", "URW Bookman", "P052"})
        QTest::newRow(fuente) << QString::fromLatin1(fuente) << 0;
    // Debian's usual stand-in for Tahoma (fonts-noto-core): a 15-pixel line, a scale of 15/13, and
    // captions narrower than the design's 51 pixels at that scale, 59.
    QTest::newRow("Noto Sans") << u"Noto Sans"_s << 59;
    // As a desktop has it: on Linux what fontconfig gives for Tahoma, which with this test's fonts
    // is Noto Sans, as on a Debian desktop that has it; on Windows, Tahoma itself.
    QTest::newRow("the system's Tahoma") << QString() << 0;
}

void TstEscalas::parDeEstilos()
{
    QFETCH(QString, fuente);
    QFETCH(int, alMenos);
    if (!fuente.isEmpty()) {
        // Qt puts another font in the place of one only where the system has none of that name.
        if (QFontDatabase::hasFamily(u"Tahoma"_s))
            QSKIP("Tahoma itself is here");
        QFont::insertSubstitution(u"Tahoma"_s, fuente);
    }
    auto ventana = std::make_unique<TFrmPrincipal>();
    ventana->show();
    QVERIFY(QTest::qWaitForWindowExposed(ventana.get()));
    const QString real = QFontInfo(ventana->font()).family();
    QVERIFY2(real.startsWith(fuente), qPrintable(u"Tahoma is %1 here, not %2"_s.arg(real, fuente)));
    qInfo("Tahoma is %s here", qPrintable(real));

    const auto e = [&](int longitud) { return ventana->Escalar(longitud); };
    for (QRadioButton* boton : {ventana->RadBtnTipo1, ventana->RadBtnTipo2}) {
        const QRect r = boton->geometry();
        const QString cual = boton->text();
        QCOMPARE(boton->parentWidget(), ventana->GroupBox2);
        QCOMPARE(r.top(), e(82));
        QCOMPARE(r.height(), e(17));
        // Never narrower than the design, whatever the caption.
        QVERIFY2(r.width() >= e(51) && r.width() >= alMenos,
            qPrintable(u"%1: %2 wide, the design's width at this scale %3"_s.arg(cual).arg(r.width()).arg(e(51))));
        QVERIFY2(r.width() >= boton->sizeHint().width(),
            qPrintable(u"%1: %2 wide for a caption of %3"_s.arg(cual).arg(r.width()).arg(boton->sizeHint().width())));
        // Where a screen reader, a magnifier or a test through AT-SPI sees the button: all of it,
        // not only its indicator and caption.
        const QAccessibleInterface* accesible = QAccessible::queryAccessibleInterface(boton);
        QVERIFY(accesible);
        QCOMPARE(accesible->rect(), QRect(boton->mapToGlobal(QPoint(0, 0)), r.size()));
        // The caption and its focus frame lie inside the button.
        QStyleOptionButton opcion;
        opcion.initFrom(boton);
        opcion.text = boton->text();
        for (QStyle::SubElement parte : {QStyle::SE_RadioButtonContents, QStyle::SE_RadioButtonFocusRect}) {
            const QRect dentro = boton->style()->subElementRect(parte, &opcion, boton);
            QVERIFY2(dentro.right() < r.width(),
                qPrintable(
                    u"%1: part %2 ends at %3 of %4"_s.arg(cual).arg(int(parte)).arg(dentro.right()).arg(r.width())));
        }
    }
    // Inside the panel's column: "Tipo 2" keeps its right edge where the design puts it, off the
    // group box's frame, and "Tipo 1" keeps the design's distance from it, moving left if need be.
    const QRect tipo1 = ventana->RadBtnTipo1->geometry();
    const QRect tipo2 = ventana->RadBtnTipo2->geometry();
    QCOMPARE(tipo2.x() + tipo2.width(), e(249) + e(51));
    QVERIFY(tipo2.right() < ventana->GroupBox2->contentsRect().right());
    const int finDeTipo1 = tipo1.x() + tipo1.width();
    const int separacion = tipo2.left() - finDeTipo1;
    const int separacionDelDiseno = e(249) - (e(187) + e(51));
    QVERIFY2(finDeTipo1 <= e(187) + e(51), qPrintable(QString::number(finDeTipo1)));
    QVERIFY2(separacion >= separacionDelDiseno, qPrintable(u"%1 and %2"_s.arg(finDeTipo1).arg(tipo2.left())));
    // Moved no further than that.
    if (finDeTipo1 < e(187) + e(51))
        QCOMPARE(separacion, separacionDelDiseno);
    // A click at the far end of a button, past its caption, checks it, as anywhere in it.
    for (QRadioButton* boton : {ventana->RadBtnTipo2, ventana->RadBtnTipo1}) {
        const QPoint alFinal(boton->width() - 2, boton->height() / 2);
        QTest::mouseClick(boton, Qt::LeftButton, {}, alFinal);
        QVERIFY2(boton->isChecked(),
            qPrintable(u"%1 clicked at %2 of %3"_s.arg(boton->text()).arg(alFinal.x()).arg(boton->width())));
    }
    if (fuente != u"DejaVu Sans Mono") {
        // A caption in a monospaced font runs too wide for its place whatever the pair does.
        const QRect etiqueta = ventana->Label3->geometry();
        QVERIFY2(etiqueta.right() < tipo1.left(), qPrintable(u"%1 and %2"_s.arg(etiqueta.right()).arg(tipo1.left())));
    }
}

QTEST_MAIN(TstEscalas)
#include "tst_escalas.moc"
