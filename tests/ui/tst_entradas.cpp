// Hostile text through the real widgets, typed and pasted, into the nick field and the composer's
// preview: characters beyond the first plane, combining marks, right-to-left text, NUL, control
// characters, every kind of line break, broken UTF-16 from the clipboard and a 100,000-character
// nick. The copy holds every character that went in, and no edit splits a character.

#include "Campos.h"
#include "Unit1.h"

#include "Comun.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

enum class Campo { Nick, Memo };
enum class Via { Tecleado, Pegado };
// A step of teclasNoParten: a key, Shift+Right, "z" typed, or a press on the panel's "Retroceder".
enum class Paso { Derecha, Izquierda, Fin, Supr, Retroceso, MayusDerecha, EscribirZ, Retroceder };

// Pair 3, the one of the worked example "¨°o.O Pepe O.o°¨".
constexpr std::size_t Par = 3;
const QString Izquierda = u"¨°o.O "_s;
const QString Derecha = u" O.o°¨"_s;

// The UTF-16 length of each character of `texto`, in order.
QList<qsizetype> Caracteres(QStringView texto)
{
    QList<qsizetype> largos;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const bool par = texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate();
        largos.push_back(par ? 2 : 1);
        i += par ? 1 : 0;
    }
    return largos;
}

// 100,000 characters from several planes and scripts.
QString NickLargo()
{
    const QString muestra = u"Pepe é😀שׁ字\u0301Ω🇪🇸x"_s;
    const QList<qsizetype> largos = Caracteres(muestra);
    QString texto;
    qsizetype desde = 0;
    for (int i = 0; i < 100000; ++i) {
        const qsizetype k = i % largos.size();
        desde = k == 0 ? 0 : desde;
        texto += muestra.mid(desde, largos[k]);
        desde += largos[k];
    }
    return texto;
}

} // namespace

Q_DECLARE_METATYPE(Campo)
Q_DECLARE_METATYPE(Via)
Q_DECLARE_METATYPE(Paso)

class TstEntradas : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copiaCompleta_data();
    void copiaCompleta();
    void retrocederNoParte_data();
    void retrocederNoParte();
    void teclasNoParten_data();
    void teclasNoParten();

private:
    QWidget* Widget(Campo campo) const;
    void Meter(Campo campo, Via via, const QString& entrada);
    void Teclear(QWidget* destino, const QString& texto);
    QString Copiar(Campo campo);

    std::unique_ptr<TFrmPrincipal> ventana_;
};

void TstEntradas::init()
{
    ventana_ = std::make_unique<TFrmPrincipal>();
    ventana_->Sorteo = [] { return Par; };
    ventana_->show();
    ventana_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ventana_.get()));
    QVERIFY(ventana_->RadBtnTipo1->isChecked());
}

void TstEntradas::cleanup()
{
    ventana_.reset();
}

QWidget* TstEntradas::Widget(Campo campo) const
{
    return campo == Campo::Nick ? static_cast<QWidget*>(ventana_->TxtNick) : ventana_->MemoPrevAdorno1;
}

// One key event per character, its text the whole character, as a keyboard or an input method
// sends it. A line break is the Return key, a tab the Tab key.
void TstEntradas::Teclear(QWidget* destino, const QString& texto)
{
    const QList<qsizetype> largos = Caracteres(texto);
    qsizetype desde = 0;
    for (const qsizetype largo : largos) {
        const QString caracter = texto.mid(desde, largo);
        desde += largo;
        const char16_t u = caracter[0].unicode();
        if (u == u'\r' || u == u'\n') {
            QTest::keyClick(destino, Qt::Key_Return);
            continue;
        }
        if (u == u'\t') {
            QTest::keyClick(destino, Qt::Key_Tab);
            continue;
        }
        Qt::Key tecla = Qt::Key_unknown;
        if (u >= u'a' && u <= u'z')
            tecla = static_cast<Qt::Key>(Qt::Key_A + (u - u'a'));
        QTest::sendKeyEvent(QTest::Click, destino, tecla, caracter, Qt::NoModifier);
    }
}

void TstEntradas::Meter(Campo campo, Via via, const QString& entrada)
{
    QWidget* destino = Widget(campo);
    QTest::mouseClick(campo == Campo::Nick ? destino : ventana_->MemoPrevAdorno1->viewport(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), destino);
    if (via == Via::Tecleado) {
        Teclear(destino, entrada);
    } else {
        QGuiApplication::clipboard()->setText(entrada);
        QCOMPARE(QGuiApplication::clipboard()->text(), entrada);
        QTest::keyClick(destino, Qt::Key_V, Qt::ControlModifier);
    }
}

// What the panel's copy button puts on the clipboard; for the nick, decorated first.
QString TstEntradas::Copiar(Campo campo)
{
    QGuiApplication::clipboard()->setText(u"nada"_s);
    if (campo == Campo::Nick) {
        QTest::mouseClick(ventana_->BtnCrearAdorno, Qt::LeftButton);
        QTest::mouseClick(ventana_->BtnCopiar2, Qt::LeftButton);
    } else {
        QTest::mouseClick(ventana_->BtnCopiar1, Qt::LeftButton);
    }
    return QGuiApplication::clipboard()->text();
}

void TstEntradas::copiaCompleta_data()
{
    QTest::addColumn<Campo>("campo");
    QTest::addColumn<Via>("via");
    QTest::addColumn<QString>("entrada");
    // The nick as it stands in the field, or the composer's text as copied.
    QTest::addColumn<QString>("esperado");

    const QString emoji = u"a😀b🎉👍🏽"_s;
    const QString combinantes = u"e\u0301o\u0308\u0323n\u0303"_s;
    const QString rtl = u"שָׁלוֹם abc مرحبا\u200F!"_s;
    const QString larga = u"Una línea de más de dieciséis caracteres"_s;
    struct Fila {
        const char* nombre;
        QString entrada;
        // What each field keeps, typed and pasted.
        QString nickTecleado, memoTecleado, nickPegado, memoPegado;
    };
    const QList<Fila> filas = {
        {"emoji", emoji, emoji, emoji, emoji, emoji},
        {"marcas combinantes", combinantes, combinantes, combinantes, combinantes, combinantes},
        {"derecha a izquierda", rtl, rtl, rtl, rtl, rtl},
        // Keys only produce printable text; a paste brings in whatever the clipboard held.
        {"NUL", u"a"_s + QChar(0) + u"b"_s, u"ab"_s, u"ab"_s, u"a"_s + QChar(0) + u"b"_s, u"a"_s + QChar(0) + u"b"_s},
        {"controles", U({u'a', 0x01, 0x07, 0x08, 0x1B, 0x7F, 0x85, 0x9F, u'b'}), u"ab"_s, u"ab"_s,
            U({u'a', 0x01, 0x07, 0x08, 0x1B, 0x7F, 0x85, 0x9F, u'b'}),
            U({u'a', 0x01, 0x07, 0x08, 0x1B, 0x7F, 0x85, 0x9F, u'b'})},
        {"tabulador", u"a\tb"_s, u"ab"_s, u"ab"_s, u"a\tb"_s, u"a\tb"_s},
        // Typed, a line break is the Return key: nothing at all in either field. Pasted, the nick
        // keeps the first line and the composer one "\n" per line break.
        {"CR LF", u"uno\r\ndos\r\n"_s, u"unodos"_s, u"unodos"_s, u"uno"_s, u"uno\ndos\n"_s},
        {"CR", u"uno\rdos"_s, u"unodos"_s, u"unodos"_s, u"uno"_s, u"uno\ndos"_s},
        {"LF", u"uno\ndos"_s, u"unodos"_s, u"unodos"_s, u"uno"_s, u"uno\ndos"_s},
        {"U+2028", u"uno\u2028dos"_s, u"unodos"_s, u"uno\ndos"_s, u"uno"_s, u"uno\ndos"_s},
        {"U+2029", u"uno\u2029dos"_s, u"unodos"_s, u"uno\ndos"_s, u"uno"_s, u"uno\ndos"_s},
        {"salto al principio", u"\nuno"_s, u"uno"_s, u"uno"_s, u""_s, u"\nuno"_s},
        // Both separators far into a long text as well as near its end.
        {"separadores en un texto largo", larga + u"\u2028"_s + larga + u"\u2029"_s + larga + u"\u2028fin"_s,
            larga + larga + larga + u"fin"_s, larga + u"\n"_s + larga + u"\n"_s + larga + u"\nfin"_s, larga,
            larga + u"\n"_s + larga + u"\n"_s + larga + u"\nfin"_s},
    };
    for (const Fila& fila : filas) {
        QTest::addRow("nick tecleado: %s", fila.nombre)
            << Campo::Nick << Via::Tecleado << fila.entrada << fila.nickTecleado;
        QTest::addRow("nick pegado: %s", fila.nombre) << Campo::Nick << Via::Pegado << fila.entrada << fila.nickPegado;
        QTest::addRow("previa tecleada: %s", fila.nombre)
            << Campo::Memo << Via::Tecleado << fila.entrada << fila.memoTecleado;
        QTest::addRow("previa pegada: %s", fila.nombre)
            << Campo::Memo << Via::Pegado << fila.entrada << fila.memoPegado;
    }

    // A half of a pair from the clipboard becomes U+FFFD; what surrounds it is kept.
    const QList<std::tuple<const char*, QString, QString>> rotos = {
        {"alto suelto", U({u'a', 0xD83D, u'b'}), U({u'a', 0xFFFD, u'b'})},
        {"bajo al principio", U({0xDE00, u'a', u'b'}), U({0xFFFD, u'a', u'b'})},
        {"alto al final", U({u'a', u'b', 0xD800}), U({u'a', u'b', 0xFFFD})},
        {"par al revés", U({0xDE00, 0xD83D}), U({0xFFFD, 0xFFFD})},
        {"alto antes de un par", U({0xD83D, 0xD83D, 0xDE00, u'x'}), U({0xFFFD, 0xD83D, 0xDE00, u'x'})},
    };
    for (const auto& [nombre, roto, arreglado] : rotos) {
        QTest::addRow("nick pegado: %s", nombre) << Campo::Nick << Via::Pegado << roto << arreglado;
        QTest::addRow("previa pegada: %s", nombre) << Campo::Memo << Via::Pegado << roto << arreglado;
    }

    const QString largo = NickLargo();
    QTest::newRow("nick pegado: 100.000 caracteres") << Campo::Nick << Via::Pegado << largo << largo;
    QTest::newRow("previa pegada: 100.000 caracteres") << Campo::Memo << Via::Pegado << largo << largo;
}

// The program keeps working and the copy holds every character that went in.
void TstEntradas::copiaCompleta()
{
    QFETCH(Campo, campo);
    QFETCH(Via, via);
    QFETCH(QString, entrada);
    QFETCH(QString, esperado);

    Meter(campo, via, entrada);
    if (campo == Campo::Nick) {
        QCOMPARE(ventana_->TxtNick->text(), esperado);
        QCOMPARE(ventana_->TxtNick->cursorPosition(), esperado.size());
        if (Caracteres(esperado).size() < 2)
            return;
        QCOMPARE(Copiar(campo), Izquierda + esperado + Derecha);
        QCOMPARE(ventana_->TxtPrevAdorno2->text(), Izquierda + esperado + Derecha);
    } else {
        QCOMPARE(Copiar(campo), esperado);
        QCOMPARE(ventana_->MemoPrevAdorno1->textCursor().position(), esperado.size());
    }
    QVERIFY(QGuiApplication::clipboard()->text().isValidUtf16());

    // Still at work afterwards: one more character goes in at the end.
    Teclear(Widget(campo), u"Z"_s);
    if (campo == Campo::Nick)
        QCOMPARE(ventana_->TxtNick->text(), esperado + u'Z');
    else
        QCOMPARE(Copiar(campo), esperado + u'Z');
}

void TstEntradas::retrocederNoParte_data()
{
    copiaCompleta_data();
}

// "Retroceder" from the end, again and again: each press takes one whole character, never half of
// one, the caret stays at the end and the rest is as it was.
void TstEntradas::retrocederNoParte()
{
    QFETCH(Campo, campo);
    QFETCH(Via, via);
    QFETCH(QString, entrada);
    QFETCH(QString, esperado);

    Meter(campo, via, entrada);
    QPushButton* retroceder = campo == Campo::Nick ? ventana_->BtnRetroceder2 : ventana_->BtnRetroceder1;
    QList<qsizetype> largos = Caracteres(esperado);
    QString queda = esperado;
    // A long text loses a few characters only: each press is checked against the whole text.
    for (int veces = largos.size() > 100 ? 5 : int(largos.size()); veces > 0; --veces) {
        QTest::mouseClick(retroceder, Qt::LeftButton);
        queda.chop(largos.takeLast());
        if (campo == Campo::Nick) {
            QCOMPARE(ventana_->TxtNick->text(), queda);
            QCOMPARE(ventana_->TxtNick->cursorPosition(), queda.size());
        } else {
            QCOMPARE(ventana_->MemoPrevAdorno1->Texto(), queda);
            QCOMPARE(ventana_->MemoPrevAdorno1->textCursor().position(), queda.size());
        }
    }
    if (queda.isEmpty()) {
        QTest::mouseClick(retroceder, Qt::LeftButton);
        QVERIFY(
            campo == Campo::Nick ? ventana_->TxtNick->text().isEmpty() : ventana_->MemoPrevAdorno1->Texto().isEmpty());
    }
}

void TstEntradas::teclasNoParten_data()
{
    QTest::addColumn<Campo>("campo");
    QTest::addColumn<QString>("texto");
    // Steps taken after the text is in, from its start.
    QTest::addColumn<QList<Paso>>("pasos");
    QTest::addColumn<QString>("esperado");

    // With Thai in the same text, Qt's own caret steps stop between the halves of the emoji.
    const QString thai = u"ก😀x"_s;
    const QString latin = u"a😀x"_s;
    struct Fila {
        const char* nombre;
        QString texto;
        QList<Paso> pasos;
        QString esperado;
    };
    using enum Paso;
    const QList<Fila> filas = {
        {"Supr tras el tailandés", thai, {Derecha, Supr}, u"กx"_s},
        {"dos pasos a la derecha y escribir", thai, {Derecha, Derecha, EscribirZ}, u"ก😀zx"_s},
        {"dos pasos a la izquierda y escribir", thai, {Fin, Izquierda, Izquierda, EscribirZ}, u"กz😀x"_s},
        {"seleccionar a la derecha y escribir", thai, {Derecha, MayusDerecha, EscribirZ}, u"กzx"_s},
        {"dos pasos y Retroceder", thai, {Derecha, Derecha, Retroceder}, u"กx"_s},
        {"dos pasos y Retroceso", thai, {Derecha, Derecha, Retroceso}, u"กx"_s},
        {"Supr tras latín", latin, {Derecha, Supr}, u"ax"_s},
        {"dos pasos tras latín y escribir", latin, {Derecha, Derecha, EscribirZ}, u"a😀zx"_s},
    };
    for (const Fila& fila : filas) {
        QTest::addRow("nick: %s", fila.nombre) << Campo::Nick << fila.texto << fila.pasos << fila.esperado;
        QTest::addRow("previa: %s", fila.nombre) << Campo::Memo << fila.texto << fila.pasos << fila.esperado;
    }
}

// Arrow keys, selection, Delete and Backspace around a character beyond the first plane keep it
// whole, whatever script stands next to it.
void TstEntradas::teclasNoParten()
{
    QFETCH(Campo, campo);
    QFETCH(QString, texto);
    QFETCH(QList<Paso>, pasos);
    QFETCH(QString, esperado);

    Meter(campo, Via::Pegado, texto);
    QWidget* destino = Widget(campo);
    QTest::keyClick(destino, Qt::Key_Home);
    for (const Paso paso : pasos) {
        switch (paso) {
        case Paso::Derecha:
            QTest::keyClick(destino, Qt::Key_Right);
            continue;
        case Paso::Izquierda:
            QTest::keyClick(destino, Qt::Key_Left);
            continue;
        case Paso::Fin:
            QTest::keyClick(destino, Qt::Key_End);
            continue;
        case Paso::Supr:
            QTest::keyClick(destino, Qt::Key_Delete);
            continue;
        case Paso::Retroceso:
            QTest::keyClick(destino, Qt::Key_Backspace);
            continue;
        case Paso::MayusDerecha:
            QTest::keyClick(destino, Qt::Key_Right, Qt::ShiftModifier);
            continue;
        case Paso::EscribirZ:
            Teclear(destino, u"z"_s);
            continue;
        case Paso::Retroceder:
            QTest::mouseClick(
                campo == Campo::Nick ? ventana_->BtnRetroceder2 : ventana_->BtnRetroceder1, Qt::LeftButton);
            continue;
        }
        QFAIL(qPrintable(u"a step this test does not know: %1"_s.arg(int(paso))));
    }
    const QString queda = campo == Campo::Nick ? ventana_->TxtNick->text() : ventana_->MemoPrevAdorno1->Texto();
    QCOMPARE(queda, esperado);
}

QTEST_MAIN(TstEntradas)
#include "tst_entradas.moc"
