// The editing steps of both panels' buttons, "Retroceder", "Borrar todo" and "Copiar", driven
// through the real widgets in either field: the text, the focus, the caret and the selection
// afterwards, the lists, the preview, the system clipboard, and the fields' own undo and redo.

#include "Campos.h"
#include "Texto.h"
#include "Unicode.h"
#include "Unit1.h"

#include "Comun.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The field a step works on: the quick nick's TxtNick (the copy takes the quick preview) or the
// composer's MemoPrevAdorno1.
enum class Campo { Nick, Memo };

enum class Paso { Retroceder, BorrarTodo, Copiar };
using Pasos = QList<Paso>;

// How an undo or a redo is asked for.
enum class Orden { Teclas, MenuContextual };

// The rows a test puts in the lists, so that it can see no step touches them.
constexpr int FilasElegidas[] = {3, 7, 34, 10};

} // namespace

Q_DECLARE_METATYPE(Campo)
Q_DECLARE_METATYPE(Paso)
Q_DECLARE_METATYPE(Orden)

class TstEdicion : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pasos_data();
    void pasos();
    void retrocederComoLaRegla_data();
    void retrocederComoLaRegla();
    void deshacerYRehacer_data();
    void deshacerYRehacer();

private:
    QWidget* Control(Campo campo) const;
    QPushButton* Boton(Campo campo, Paso paso) const;
    // The field's text typed (the nick) or pasted (the composer) into the empty field.
    void Escribir(Campo campo, const QString& texto);
    void Seleccionar(Campo campo, Seleccion seleccion);
    QString Texto(Campo campo) const;
    Seleccion SeleccionDe(Campo campo) const;
    // "Crear adorno" with pair 3; the warning for a short nick is closed with its button.
    void CrearAdorno();
    void Pedir(Campo campo, Orden orden, bool rehacer);

    std::unique_ptr<TFrmPrincipal> ventana_;
};

namespace {

void PonerPortapapeles(const QString& texto)
{
    if (texto.isNull())
        QGuiApplication::clipboard()->clear();
    else
        QGuiApplication::clipboard()->setText(texto);
}

} // namespace

void TstEdicion::initTestCase()
{
    PrepararVentanas();
}

void TstEdicion::init()
{
    ventana_ = std::make_unique<TFrmPrincipal>();
    MostrarActiva(ventana_.get());
    ventana_->Sorteo = [] { return std::size_t {3}; };
}

void TstEdicion::cleanup()
{
    ventana_.reset();
}

QWidget* TstEdicion::Control(Campo campo) const
{
    return campo == Campo::Nick ? static_cast<QWidget*>(ventana_->TxtNick) : ventana_->MemoPrevAdorno1;
}

QPushButton* TstEdicion::Boton(Campo campo, Paso paso) const
{
    switch (paso) {
    case Paso::Retroceder:
        return campo == Campo::Nick ? ventana_->BtnRetroceder2 : ventana_->BtnRetroceder1;
    case Paso::BorrarTodo:
        return campo == Campo::Nick ? ventana_->BtnBorrar2 : ventana_->BtnBorrar1;
    case Paso::Copiar:
        break;
    }
    return campo == Campo::Nick ? ventana_->BtnCopiar2 : ventana_->BtnCopiar1;
}

void TstEdicion::Escribir(Campo campo, const QString& texto)
{
    if (campo == Campo::Nick) {
        QTest::mouseClick(ventana_->TxtNick, Qt::LeftButton);
        ::Escribir(ventana_->TxtNick, texto);
    } else if (!texto.isEmpty()) {
        QGuiApplication::clipboard()->setText(texto);
        QTest::keyClick(ventana_->MemoPrevAdorno1, Qt::Key_V, Qt::ControlModifier);
    }
}

void TstEdicion::Seleccionar(Campo campo, Seleccion seleccion)
{
    if (campo == Campo::Nick) {
        ventana_->TxtNick->setSelection(seleccion.ancla, seleccion.cursor - seleccion.ancla);
    } else {
        MemoTexto* memo = ventana_->MemoPrevAdorno1;
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(seleccion.ancla);
        cursor.setPosition(seleccion.cursor, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
    }
    QCOMPARE(SeleccionDe(campo), seleccion);
}

QString TstEdicion::Texto(Campo campo) const
{
    return campo == Campo::Nick ? ventana_->TxtNick->text() : ventana_->MemoPrevAdorno1->Texto();
}

Seleccion TstEdicion::SeleccionDe(Campo campo) const
{
    return campo == Campo::Memo ? ::SeleccionDe(ventana_->MemoPrevAdorno1) : ::SeleccionDe(ventana_->TxtNick);
}

void TstEdicion::CrearAdorno()
{
    // Every message box that comes up meanwhile is closed with a click on its button.
    ConLaCaja([this] { QTest::mouseClick(ventana_->BtnCrearAdorno, Qt::LeftButton); },
        [](QDialog* caja) {
            const auto* aviso = qobject_cast<QMessageBox*>(caja);
            if (aviso && !aviso->buttons().isEmpty())
                QTest::mouseClick(aviso->buttons().first(), Qt::LeftButton);
        },
        Cajas::Todas);
    // The window system would give the window the focus back as the box closes; offscreen nobody does.
    // Qt's active window, not isActiveWindow(), which on Windows asks the system before Qt has
    // handled the activation.
    if (QApplication::activeWindow() != ventana_.get()) {
        ventana_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ventana_.get()));
    }
}

void TstEdicion::Pedir(Campo campo, Orden orden, bool rehacer)
{
    QWidget* control = Control(campo);
    if (orden == Orden::Teclas) {
        QTest::keyClick(control, Qt::Key_Z, rehacer ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        return;
    }
    // The field's own context menu, as a right click opens it (QTest's click does not make the
    // event that the window system's does). Qt shows it and goes on; a click picks the entry.
    QWidget* donde = campo == Campo::Memo ? ventana_->MemoPrevAdorno1->viewport() : control;
    const QPoint punto(4, donde->height() / 2);
    QContextMenuEvent clicDerecho(QContextMenuEvent::Mouse, punto, donde->mapToGlobal(punto));
    QApplication::sendEvent(donde, &clicDerecho);
    QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY2(menu, "no context menu");
    // The entry by its Spanish text, without the access key's "&" and the shortcut after the tab.
    const QString entrada = rehacer ? u"Rehacer"_s : u"Deshacer"_s;
    const QList<QAction*> acciones = menu->actions();
    const auto encontrada = std::find_if(acciones.cbegin(), acciones.cend(),
        [&](const QAction* a) { return a->text().section(u'\t', 0, 0).remove(u'&') == entrada; });
    QVERIFY2(encontrada != acciones.cend(), qPrintable(entrada));
    QAction* accion = *encontrada;
    QVERIFY(accion->isEnabled());
    Clic(menu, menu->actionGeometry(accion).center());
    QTRY_VERIFY(!menu || !menu->isVisible());
}

void TstEdicion::pasos_data()
{
    QTest::addColumn<Campo>("campo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<Seleccion>("seleccion");
    // The style chosen before the nick is typed.
    QTest::addColumn<int>("tipo");
    QTest::addColumn<Pasos>("pasos");
    // The clipboard before the steps; null when nobody holds it.
    QTest::addColumn<QString>("portapapeles");
    QTest::addColumn<QString>("resultado");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("copiado");

    const Paso retroceder = Paso::Retroceder, borrar = Paso::BorrarTodo, copiar = Paso::Copiar;
    const QString antes = u"lo de antes"_s;
    const QString nada;
    const auto fila
        = [&](const char* nombre, Campo campo, const QString& texto, Seleccion seleccion, int tipo, Pasos pasos,
              const QString& portapapeles, const QString& resultado, int cursor, const QString& copiado) {
              QTest::addRow("%s, %s", campo == Campo::Nick ? "nick" : "previa", nombre)
                  << campo << texto << seleccion << tipo << pasos << portapapeles << resultado << cursor << copiado;
          };
    const Campo nick = Campo::Nick, memo = Campo::Memo;

    // "Retroceder" removes the one character before the caret or before the selection, which
    // goes: the caret stands where the character was.
    fila("cursor tras Pe", nick, u"Pepe"_s, {2, 2}, 1, {retroceder}, antes, u"Ppe"_s, 1, antes);
    fila("cursor al principio", nick, u"Pepe"_s, {0, 0}, 1, {retroceder}, antes, u"Pepe"_s, 0, antes);
    fila("cursor al final", nick, u"Pepe"_s, {4, 4}, 1, {retroceder}, antes, u"Pep"_s, 3, antes);
    fila("nick vacío", nick, nada, {0, 0}, 1, {retroceder}, antes, nada, 0, antes);
    fila("un carácter", nick, u"P"_s, {1, 1}, 1, {retroceder}, antes, nada, 0, antes);
    fila("selección [ep]", nick, u"Pepe"_s, {1, 3}, 1, {retroceder}, antes, u"epe"_s, 0, antes);
    fila("selección [pe] al final", nick, u"Pepe"_s, {2, 4}, 1, {retroceder}, antes, u"Ppe"_s, 1, antes);
    fila("selección hacia atrás", nick, u"Pepe"_s, {3, 1}, 1, {retroceder}, antes, u"epe"_s, 0, antes);
    fila("todo elegido", nick, u"Pepe"_s, {0, 4}, 1, {retroceder}, antes, u"Pepe"_s, 0, antes);
    fila("emoji antes del cursor", nick, u"a😀b"_s, {3, 3}, 1, {retroceder}, antes, u"ab"_s, 1, antes);
    fila("emoji al final", nick, u"Pepe😀"_s, {6, 6}, 1, {retroceder}, antes, u"Pepe"_s, 4, antes);
    fila("dos emoji", nick, u"😀😀"_s, {4, 4}, 1, {retroceder}, antes, u"😀"_s, 2, antes);
    fila("emoji antes de una selección", nick, u"😀ab"_s, {2, 3}, 1, {retroceder}, antes, u"ab"_s, 0, antes);
    fila("emoji elegido", nick, u"a😀b"_s, {1, 3}, 1, {retroceder}, antes, u"😀b"_s, 0, antes);
    fila("una marca combinante es un carácter", nick, u"e\u0301x"_s, {2, 2}, 1, {retroceder}, antes, u"ex"_s, 1, antes);
    fila("al principio", memo, u"a(3|_|"_s, {0, 0}, 1, {retroceder}, antes, u"a(3|_|"_s, 0, antes);
    fila("tras el 3 de a(3|_|", memo, u"a(3|_|"_s, {3, 3}, 1, {retroceder}, antes, u"a(|_|"_s, 2, antes);
    fila("al final", memo, u"a(3|_|"_s, {6, 6}, 1, {retroceder}, antes, u"a(3|_"_s, 5, antes);
    fila("bc elegido en abcd", memo, u"abcd"_s, {1, 3}, 1, {retroceder}, antes, u"bcd"_s, 0, antes);
    fila("bc elegido hacia atrás", memo, u"abcd"_s, {3, 1}, 1, {retroceder}, antes, u"bcd"_s, 0, antes);
    fila("todo elegido", memo, u"abcd"_s, {0, 4}, 1, {retroceder}, antes, u"abcd"_s, 0, antes);
    fila("vacío", memo, nada, {0, 0}, 1, {retroceder}, antes, nada, 0, antes);
    fila("tras un salto de línea", memo, u"ab\ncd"_s, {3, 3}, 1, {retroceder}, antes, u"abcd"_s, 2, antes);
    fila("tras un emoji", memo, u"x\U0001F600y"_s, {3, 3}, 1, {retroceder}, antes, u"xy"_s, 1, antes);
    fila("emoji elegido", memo, u"\U0001F600\U0001F601z"_s, {2, 4}, 1, {retroceder}, antes, u"\U0001F601z"_s, 0, antes);
    fila("tras un espacio duro", memo, u"a\u00A0b"_s, {2, 2}, 1, {retroceder}, antes, u"ab"_s, 1, antes);

    // "Borrar todo" empties the field (and the quick preview) and leaves the style as it was.
    fila("nick y su previa, Tipo 1", nick, u"Pepe"_s, {4, 4}, 1, {borrar}, antes, nada, 0, antes);
    fila("nick y su previa, Tipo 2", nick, u"Pepe"_s, {4, 4}, 2, {borrar}, antes, nada, 0, antes);
    fila("parte del nick elegida", nick, u"Pepe"_s, {1, 3}, 1, {borrar}, antes, nada, 0, antes);
    fila("todo vacío", nick, nada, {0, 0}, 1, {borrar}, antes, nada, 0, antes);
    fila("vacía", memo, nada, {0, 0}, 1, {borrar}, antes, nada, 0, antes);
    fila("con texto", memo, u"a(3|_|"_s, {2, 2}, 1, {borrar}, antes, nada, 0, antes);
    fila("con líneas y selección", memo, u"ab\ncd\nef"_s, {1, 7}, 1, {borrar}, antes, nada, 0, antes);

    // "Copiar" puts the quick preview, or the composer's whole text, on the clipboard as plain
    // text; copying nothing leaves the clipboard as it was.
    fila("un texto en el portapapeles", nick, nada, {0, 0}, 1, {copiar}, antes, nada, 0, antes);
    fila("un emoji en el portapapeles", nick, nada, {0, 0}, 1, {copiar}, u"😀 ñ"_s, nada, 0, u"😀 ñ"_s);
    fila("portapapeles vacío", nick, nada, {0, 0}, 1, {copiar}, nada, nada, 0, u""_s);
    fila("la última copia, tras Borrar todo", nick, u"Pepe"_s, {4, 4}, 1, {copiar, borrar, copiar}, nada, nada, 0,
        u"¨°o.O Pepe O.o°¨"_s);
    fila("a(3|_| con el cursor en medio", memo, u"a(3|_|"_s, {2, 2}, 1, {copiar}, antes, u"a(3|_|"_s, 6, u"a(3|_|"_s);
    fila("parte elegida", memo, u"abcd"_s, {1, 3}, 1, {copiar}, antes, u"abcd"_s, 4, u"abcd"_s);
    fila("cursor al principio", memo, u"¨°o.O Pepe O.o°¨"_s, {0, 0}, 1, {copiar}, antes, u"¨°o.O Pepe O.o°¨"_s, 16,
        u"¨°o.O Pepe O.o°¨"_s);
    fila("varias líneas", memo, u"ab\r\ncd\ref"_s, {4, 1}, 1, {copiar}, antes, u"ab\ncd\nef"_s, 8, u"ab\ncd\nef"_s);
    fila("espacio duro", memo, u"a\u00A0b"_s, {0, 0}, 1, {copiar}, antes, u"a\u00A0b"_s, 3, u"a\u00A0b"_s);
    fila("un solo carácter", memo, u"ß"_s, {1, 1}, 1, {copiar}, antes, u"ß"_s, 1, u"ß"_s);
    fila("vacío con texto en el portapapeles", memo, nada, {0, 0}, 1, {copiar}, antes, nada, 0, antes);
    fila("vacío con el portapapeles vacío", memo, nada, {0, 0}, 1, {copiar}, nada, nada, 0, u""_s);
}

// Each step, pressed with the mouse, leaves the focus in its field with the caret as its algorithm
// says and nothing selected; the lists keep their entries, the style stays, the quick preview goes
// only with "Borrar todo", and only "Copiar" with something to copy touches the clipboard.
void TstEdicion::pasos()
{
    QFETCH(Campo, campo);
    QFETCH(QString, texto);
    QFETCH(Seleccion, seleccion);
    QFETCH(int, tipo);
    QFETCH(Pasos, pasos);
    QFETCH(QString, portapapeles);
    QFETCH(QString, resultado);
    QFETCH(int, cursor);
    QFETCH(QString, copiado);

    const ListaPaleta* listas[] = {ventana_->ListBox1, ventana_->ListBox2, ventana_->ListBox3, ventana_->ListBox4};
    for (int i = 0; i < 4; ++i)
        const_cast<ListaPaleta*>(listas[i])->setCurrentRow(FilasElegidas[i]);
    if (tipo == 2)
        QTest::mouseClick(ventana_->RadBtnTipo2, Qt::LeftButton);
    Escribir(campo, texto);
    if (campo == Campo::Nick)
        CrearAdorno();
    Seleccionar(campo, seleccion);
    const QString previa = ventana_->TxtPrevAdorno2->text();
    QCOMPARE(previa.isEmpty(), campo == Campo::Memo || texto.size() < 2);
    PonerPortapapeles(portapapeles);
    QClipboard* portapapelesDelSistema = QGuiApplication::clipboard();

    for (qsizetype i = 0; i < pasos.size(); ++i) {
        const bool ultimo = i == pasos.size() - 1;
        const QString aCopiar = campo == Campo::Nick ? ventana_->TxtPrevAdorno2->text() : Texto(campo);
        QSignalSpy cambios(portapapelesDelSistema, &QClipboard::dataChanged);
        QTest::mouseClick(Boton(campo, pasos[i]), Qt::LeftButton);
        if (ultimo && (pasos[i] != Paso::Copiar || aCopiar.isEmpty()))
            QCOMPARE(cambios.count(), 0);
    }

    QCOMPARE(Texto(campo), resultado);
    QCOMPARE(QApplication::focusWidget(), Control(campo));
    QCOMPARE(SeleccionDe(campo), (Seleccion {cursor, cursor}));
    if (campo == Campo::Memo)
        QCOMPARE(ventana_->MemoPrevAdorno1->document()->blockCount(), resultado.count(u'\n') + 1);
    QCOMPARE(ventana_->TxtPrevAdorno2->text(), pasos.contains(Paso::BorrarTodo) ? QString() : previa);
    QCOMPARE(ventana_->RadBtnTipo2->isChecked(), tipo == 2);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(FilaSeleccionada(listas[i]), FilasElegidas[i]);

    QCOMPARE(portapapelesDelSistema->text(), copiado);
    if (const QMimeData* contenido = portapapelesDelSistema->mimeData())
        QVERIFY(!contenido->hasHtml());
}

void TstEdicion::retrocederComoLaRegla_data()
{
    QTest::addColumn<Campo>("campo");
    QTest::addColumn<QString>("texto");
    // Pairs side by side, at either end, after a combining mark, and in the composer on both sides
    // of line breaks.
    const QString nick = u"\U0001F600a\u0301\U0001F601\U0001F602b\U0001F603"_s;
    QTest::newRow("nick") << Campo::Nick << nick;
    QTest::newRow("previa") << Campo::Memo << nick;
    QTest::newRow("previa de varias líneas") << Campo::Memo << u"\U0001F600\n\U0001F601\n\nx\U0001F602\n"_s;
}

// "Retroceder" at every caret of the text does what the rule on whole characters says: the text
// that is left, and the caret where the rule puts it.
void TstEdicion::retrocederComoLaRegla()
{
    QFETCH(Campo, campo);
    QFETCH(QString, texto);

    const orlaveta::Texto caracteres = ATexto(texto);
    for (std::size_t k = 0; k <= caracteres.size(); ++k) {
        if (campo == Campo::Nick)
            ventana_->TxtNick->setText(texto);
        else
            ventana_->MemoPrevAdorno1->setPlainText(texto);
        const int cursor = static_cast<int>(UnidadesHasta(texto, k));
        Seleccionar(campo, {cursor, cursor});
        QTest::mouseClick(Boton(campo, Paso::Retroceder), Qt::LeftButton);

        const orlaveta::TextoConCursor regla = orlaveta::BorrarAntesDelCursor(caracteres, k);
        const QString queda = AQString(regla.texto);
        const int donde = static_cast<int>(UnidadesHasta(queda, regla.cursor));
        QVERIFY2(Texto(campo) == queda && SeleccionDe(campo) == (Seleccion {donde, donde}),
            qPrintable(u"caret at %1: \"%2\" with the caret at %3, where the rule gives \"%4\" and %5"_s.arg(cursor)
                           .arg(Texto(campo))
                           .arg(SeleccionDe(campo).cursor)
                           .arg(queda)
                           .arg(donde)));
    }
}

void TstEdicion::deshacerYRehacer_data()
{
    QTest::addColumn<Campo>("campo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<Seleccion>("seleccion");
    QTest::addColumn<Pasos>("pasos");
    QTest::addColumn<Orden>("orden");
    QTest::addColumn<QString>("resultado");
    QTest::addColumn<int>("cursor");
    // After one undo.
    QTest::addColumn<QString>("deshecho");
    QTest::addColumn<Seleccion>("trasDeshacer");
    // After one redo that follows it.
    QTest::addColumn<Seleccion>("trasRehacer");

    const Paso retroceder = Paso::Retroceder, borrar = Paso::BorrarTodo;
    for (Orden orden : {Orden::Teclas, Orden::MenuContextual}) {
        const char* como = orden == Orden::Teclas ? "Ctrl+Z, Ctrl+Mayús+Z" : "Deshacer, Rehacer";
        const auto fila = [&](const char* nombre, Campo campo, const QString& texto, Seleccion seleccion, Pasos pasos,
                              const QString& resultado, int cursor, const QString& deshecho, Seleccion trasDeshacer,
                              Seleccion trasRehacer) {
            QTest::addRow("%s, %s, %s", campo == Campo::Nick ? "nick" : "previa", nombre, como)
                << campo << texto << seleccion << pasos << orden << resultado << cursor << deshecho << trasDeshacer
                << trasRehacer;
        };
        for (Campo campo : {Campo::Nick, Campo::Memo}) {
            // Retroceder's character comes back with the caret after it, where it stood.
            fila("Retroceder tras Pe", campo, u"Pepe"_s, {2, 2}, {retroceder}, u"Ppe"_s, 1, u"Pepe"_s, {2, 2}, {1, 1});
            fila("Retroceder al final", campo, u"Pepe"_s, {4, 4}, {retroceder}, u"Pep"_s, 3, u"Pepe"_s, {4, 4}, {3, 3});
            fila("Retroceder antes de una selección", campo, u"abcd"_s, {3, 1}, {retroceder}, u"bcd"_s, 0, u"abcd"_s,
                {1, 1}, {0, 0});
            fila("Retroceder tras un emoji", campo, u"x😀y"_s, {3, 3}, {retroceder}, u"xy"_s, 1, u"x😀y"_s, {3, 3},
                {1, 1});
            // Each press is a step of its own.
            fila("Retroceder dos veces", campo, u"Pepe"_s, {4, 4}, {retroceder, retroceder}, u"Pe"_s, 2, u"Pep"_s,
                {3, 3}, {2, 2});
            fila("Retroceder y luego Borrar todo", campo, u"Pepe"_s, {4, 4}, {retroceder, borrar}, QString(), 0,
                u"Pep"_s, campo == Campo::Nick ? Seleccion {0, 3} : Seleccion {3, 3}, {0, 0});
        }
        // Borrar todo's text comes back whole: in the nick selected, as after Ctrl+A and Delete;
        // in the composer with the caret at its end.
        fila("Borrar todo", Campo::Nick, u"Pepe"_s, {2, 2}, {borrar}, QString(), 0, u"Pepe"_s, {0, 4}, {0, 0});
        fila("Borrar todo", Campo::Memo, u"ab\ncd"_s, {2, 2}, {borrar}, QString(), 0, u"ab\ncd"_s, {5, 5}, {0, 0});
    }
}

// Retroceder and Borrar todo are ordinary edits of the field: undo takes the last one back, redo
// does it again, by the keys and by the field's own context menu alike.
void TstEdicion::deshacerYRehacer()
{
    QFETCH(Campo, campo);
    QFETCH(QString, texto);
    QFETCH(Seleccion, seleccion);
    QFETCH(Pasos, pasos);
    QFETCH(Orden, orden);
    QFETCH(QString, resultado);
    QFETCH(int, cursor);
    QFETCH(QString, deshecho);
    QFETCH(Seleccion, trasDeshacer);
    QFETCH(Seleccion, trasRehacer);

    Escribir(campo, texto);
    QCOMPARE(Texto(campo), texto);
    Seleccionar(campo, seleccion);
    for (Paso paso : pasos)
        QTest::mouseClick(Boton(campo, paso), Qt::LeftButton);
    QCOMPARE(Texto(campo), resultado);
    QCOMPARE(SeleccionDe(campo), (Seleccion {cursor, cursor}));

    Pedir(campo, orden, false);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(Texto(campo), deshecho);
    QCOMPARE(SeleccionDe(campo), trasDeshacer);
    QCOMPARE(QApplication::focusWidget(), Control(campo));

    Pedir(campo, orden, true);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(Texto(campo), resultado);
    QCOMPARE(SeleccionDe(campo), trasRehacer);
    QCOMPARE(QApplication::focusWidget(), Control(campo));
}

ORLAVETA_TEST_MAIN(TstEdicion)

#include "tst_edicion.moc"
