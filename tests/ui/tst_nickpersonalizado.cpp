// The " Nick personalizado " panel driven through its real widgets: the preview field, the four
// palette lists, the three buttons, the focus, the caret and the system clipboard.

#include "Campos.h"
#include "Paletas.h"
#include "Unit1.h"

#include "Comun.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One pick: a list by its number (1 to 4) and the row clicked.
struct Eleccion {
    // Counted from 1, as in the names ListBox1 to ListBox4; Lista() takes one off to index its
    // array.
    int lista;
    // Counted from 0, as QListWidget counts its rows, so {1, 0} is the first entry of the first
    // list and {4, 84} the eighty-fifth of the fourth.
    int fila;
};
using Elecciones = QList<Eleccion>;

// In the table of key picks: the key moved the selection by a page, how far depends on the height.
constexpr int OtraPagina = 1000;

} // namespace

// Lets a test table carry an Eleccion inside a QVariant, which is how addColumn and QFETCH pass
// values. Elecciones needs no line of its own: Qt handles a QList of a type it already knows.
Q_DECLARE_METATYPE(Eleccion)
Q_DECLARE_METATYPE(QList<orlaveta::Texto>)

class TstNickPersonalizado : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each data row, not once per test function, so every row
    // starts with a new window, an empty preview and no entry selected.
    void init();
    void cleanup();

    void estadoInicial();

    // A slot whose name ends in _data fills the table for the slot of the same name without the
    // suffix. The pair is matched by name alone, so both have to be renamed together.
    void previaAjustaLineas_data();
    void previaAjustaLineas();
    void previaIgnoraIntro_data();
    void previaIgnoraIntro();
    void previaTabuladorMueveElFoco_data();
    void previaTabuladorMueveElFoco();
    void previaNoSeleccionaAlEnfocar_data();
    void previaNoSeleccionaAlEnfocar();
    void previaPegaSaltosDeLinea_data();
    void previaPegaSaltosDeLinea();

    void listasComoPaletas_data();
    void listasComoPaletas();
    void listasSinDesplazamientoHorizontal_data();
    void listasSinDesplazamientoHorizontal();

    void eleccionConRaton_data();
    void eleccionConRaton();
    void dobleClicSonDosElecciones();
    void otrosBotonesNoEligen_data();
    void otrosBotonesNoEligen();
    void eleccionConTeclas_data();
    void eleccionConTeclas();
    void entrarEnListaNoInserta_data();
    void entrarEnListaNoInserta();
    void insertarSinEntradaElegida();
    void insercionEnLaPrevia_data();
    void insercionEnLaPrevia();
    void deshacerNoQuitaLaInsercion_data();
    void deshacerNoQuitaLaInsercion();

    void retrocederEnTextoLargo_data();
    void retrocederEnTextoLargo();

private:
    // `numero` must be from 1 to 4; it is used as an array index without a check.
    ListaPaleta* Lista(int numero) const;
    // `ancla` and `posicion` are document positions in UTF-16 units. Equal values give a bare
    // caret; `posicion` below `ancla` gives a selection made backwards.
    void PonerTexto(const QString& texto, int ancla, int posicion);
    void Elegir(Eleccion eleccion, Qt::KeyboardModifiers modificadores = {});
    // `cursor` is the caret position expected, in UTF-16 units from the start of the document.
    void VerificarFocoEnPreviaSinSeleccion(int cursor);

    // Owns the window, and through it every widget the tests reach. Pointers taken from it hold
    // until cleanup() and must not be kept from one row to the next.
    std::unique_ptr<TFrmPrincipal> ventana;
};

namespace {

// The list's entries as whole characters, to be compared with the palette in core/.
QList<orlaveta::Texto> Entradas(const QListWidget* lista)
{
    QList<orlaveta::Texto> entradas;
    for (int i = 0; i < lista->count(); ++i) {
        // A character beyond the first plane takes two UTF-16 units in a QString but one element
        // here, so the result can be compared with the palette element by element.
        const QList<uint> ucs4 = lista->item(i)->text().toUcs4();
        entradas.append(orlaveta::Texto(ucs4.cbegin(), ucs4.cend()));
    }
    return entradas;
}

void Pegar(QPlainTextEdit* campo, const QString& texto)
{
    // The clipboard is filled first because Ctrl+V reads it at once. The text then goes in by the
    // field's own paste handling, which setPlainText would bypass, and the previous content of the
    // clipboard is lost.
    QGuiApplication::clipboard()->setText(texto);
    QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

void TstNickPersonalizado::init()
{
    ventana = std::make_unique<TFrmPrincipal>();
    ventana->show();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // checks in the tests would fail if a row started before this.
    QVERIFY(QTest::qWaitForWindowActive(ventana.get()));
}

void TstNickPersonalizado::cleanup()
{
    // The old window goes before the next init() builds another. Without this, the assignment
    // there would construct the new window first and two would exist for a moment.
    ventana.reset();
}

ListaPaleta* TstNickPersonalizado::Lista(int numero) const
{
    // The position in the array is the list's number less one: number 3 gives listas[2], ListBox3.
    const ListaPaleta* const listas[] = {ventana->ListBox1, ventana->ListBox2, ventana->ListBox3, ventana->ListBox4};
    // The array holds pointers to const because this method is const; the callers need to change
    // the row and the focus, so the const is taken off here.
    return const_cast<ListaPaleta*>(listas[numero - 1]);
}

void TstNickPersonalizado::PonerTexto(const QString& texto, int ancla, int posicion)
{
    MemoTexto* previa = ventana->MemoPrevAdorno1;
    // The text goes in first because setPlainText puts the caret back at the start and would undo
    // a selection made before it. It also empties the undo history, which is why the undo test
    // types its text instead of calling this.
    previa->setPlainText(texto);
    // textCursor() returns a copy. The moves below change that copy alone, and the field sees them
    // when setTextCursor hands it back.
    QTextCursor cursor = previa->textCursor();
    // The first move drops any selection and sets the anchor, the second leaves the anchor there
    // and moves the caret. With "abcd", 3 and 1, the selection is "bc" with the caret before the
    // "b".
    cursor.setPosition(ancla);
    cursor.setPosition(posicion, QTextCursor::KeepAnchor);
    previa->setTextCursor(cursor);
}

// A click on the entry, scrolled into view first as the user would.
void TstNickPersonalizado::Elegir(Eleccion eleccion, Qt::KeyboardModifiers modificadores)
{
    ListaPaleta* lista = Lista(eleccion.lista);
    QListWidgetItem* entrada = lista->item(eleccion.fila);
    // The scroll has to come before visualItemRect, whose coordinates depend on how far the list
    // is scrolled. For a row far down, such as 84, the rectangle taken earlier would lie outside
    // the viewport.
    lista->scrollToItem(entrada);
    // The click goes to the viewport, the child widget in which an item view receives its mouse
    // events and whose coordinates visualItemRect uses.
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, modificadores, lista->visualItemRect(entrada).center());
}

// A failed QCOMPARE or QVERIFY returns from this helper, not from its caller: the row is marked as
// failed, but the calling test goes on with its next line.
void TstNickPersonalizado::VerificarFocoEnPreviaSinSeleccion(int cursor)
{
    MemoTexto* previa = ventana->MemoPrevAdorno1;
    QCOMPARE(QApplication::focusWidget(), previa);
    QVERIFY(!previa->textCursor().hasSelection());
    QCOMPARE(previa->textCursor().position(), cursor);
}

void TstNickPersonalizado::estadoInicial()
{
    // The preview has the focus as soon as the window is active, without a click or a key from the
    // user.
    QCOMPARE(QApplication::focusWidget(), ventana->MemoPrevAdorno1);
    QCOMPARE(ventana->MemoPrevAdorno1->Texto(), QString());
    for (int numero = 1; numero <= 4; ++numero)
        QCOMPARE(FilaSeleccionada(Lista(numero)), -1);
}

void TstNickPersonalizado::previaAjustaLineas_data()
{
    QTest::addColumn<QString>("texto");
    // This row can wrap at its spaces. The next ones hold runs of 300 letters or a repeated
    // ornament with no space in it, which fit only if a line may break inside a word.
    QTest::newRow("palabras cortas") << u"ab cd ef gh ij kl mn "_s.repeated(10);
    QTest::newRow("una palabra larga") << QString(300, u'm');
    QTest::newRow("palabra larga tras otra corta") << u"ab "_s + QString(300, u'W');
    QTest::newRow("adorno sin espacios") << u"(¯`·._.·[-·=»‡«=·-]·._.·´¯)"_s.repeated(8);
}

// Long lines wrap at the field's width, a run without spaces too, so nothing ever scrolls sideways;
// the vertical scroll bar is there even when everything fits.
void TstNickPersonalizado::previaAjustaLineas()
{
    QFETCH(QString, texto);
    MemoTexto* previa = ventana->MemoPrevAdorno1;
    // Checked while the field is still empty, when nothing could need scrolling, and again after
    // the paste.
    QVERIFY(previa->verticalScrollBar()->isVisible());
    QVERIFY(!previa->horizontalScrollBar()->isVisible());

    Pegar(previa, texto);
    QCOMPARE(previa->Texto(), texto);
    // Wrapping belongs to the layout and adds no line break to the text, so the document stays one
    // block. That also means the layout of the first block holds every visual line measured below.
    QCOMPARE(previa->document()->blockCount(), 1);
    const QTextLayout* disposicion = previa->document()->firstBlock().layout();
    QVERIFY2(disposicion->lineCount() > 1, "the long line did not wrap");
    // The viewport's width leaves out the vertical scroll bar, so it is the room the text really
    // has. Each line is measured, since one break after "ab " would already give two lines and
    // still leave the long word too wide.
    const qreal ancho = previa->viewport()->width();
    for (int i = 0; i < disposicion->lineCount(); ++i)
        QVERIFY2(disposicion->lineAt(i).naturalTextWidth() <= ancho,
            qPrintable(u"line %1 is wider than the field"_s.arg(i)));
    // A hidden scroll bar can still have a range, and the field could then move sideways to follow
    // the caret. A maximum of 0 rules that out.
    QCOMPARE(previa->horizontalScrollBar()->maximum(), 0);
    QVERIFY(!previa->horizontalScrollBar()->isVisible());
    QVERIFY(previa->verticalScrollBar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), previa);
}

void TstNickPersonalizado::previaIgnoraIntro_data()
{
    QTest::addColumn<Qt::Key>("tecla");
    QTest::addColumn<Qt::KeyboardModifiers>("modificadores");
    // Each combination gives two rows, so the seven here make fourteen. The text is the end of the
    // row's name: "Return + Ctrl", "Enter + Ctrl".
    const struct {
        const char* nombre;
        Qt::KeyboardModifiers modificadores;
    } combinaciones[] = {
        {"", Qt::NoModifier},
        {" + Mayús", Qt::ShiftModifier},
        {" + Ctrl", Qt::ControlModifier},
        {" + Alt", Qt::AltModifier},
        {" + Meta", Qt::MetaModifier},
        {" + Ctrl + Mayús", Qt::ControlModifier | Qt::ShiftModifier},
        {" + Ctrl + Alt + Mayús", Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier},
    };
    for (const auto& c : combinaciones) {
        QTest::addRow("Return%s", c.nombre) << Qt::Key_Return << c.modificadores;
        // Key_Enter is the key of the numeric keypad, whose events carry KeypadModifier besides
        // whatever else is held down.
        QTest::addRow("Enter%s", c.nombre) << Qt::Key_Enter << (c.modificadores | Qt::KeypadModifier);
    }
}

// Return and Enter insert nothing and press no button.
void TstNickPersonalizado::previaIgnoraIntro()
{
    QFETCH(Qt::Key, tecla);
    QFETCH(Qt::KeyboardModifiers, modificadores);
    MemoTexto* previa = ventana->MemoPrevAdorno1;
    // With the caret between the two letters, an inserted break would split them into two blocks
    // and move the caret, so the text, the block count and the caret would all show it.
    PonerTexto(u"ab"_s, 1, 1);
    // A QSignalSpy cannot be copied, so the list holds shared pointers to them. findChildren
    // searches the whole window, so the buttons of the other panel are watched as well.
    QList<std::shared_ptr<QSignalSpy>> pulsaciones;
    for (QPushButton* boton : ventana->findChildren<QPushButton*>())
        pulsaciones.append(std::make_shared<QSignalSpy>(boton, &QPushButton::clicked));

    QTest::keyClick(previa, tecla, modificadores);

    QCOMPARE(previa->Texto(), u"ab"_s);
    QCOMPARE(previa->document()->blockCount(), 1);
    VerificarFocoEnPreviaSinSeleccion(1);
    for (const auto& pulsacion : pulsaciones)
        QCOMPARE(pulsacion->count(), 0);
}

void TstNickPersonalizado::previaTabuladorMueveElFoco_data()
{
    QTest::addColumn<Qt::Key>("tecla");
    QTest::addColumn<Qt::KeyboardModifiers>("modificadores");
    QTest::addColumn<QString>("destino");
    // The destination is an object name, looked up on whichever widget ends up with the focus. The
    // preview comes first in the tab order and BtnCopiar2 last, so going back from the preview
    // wraps round to that button.
    QTest::newRow("Tab") << Qt::Key_Tab << Qt::KeyboardModifiers() << u"BtnRetroceder1"_s;
    QTest::newRow("Mayús+Tab") << Qt::Key_Tab << Qt::KeyboardModifiers(Qt::ShiftModifier) << u"BtnCopiar2"_s;
    // Shift+Tab can reach a widget as Key_Backtab or as Key_Tab with Shift held; the last two rows
    // cover both forms and expect the same control.
    QTest::newRow("Backtab") << Qt::Key_Backtab << Qt::KeyboardModifiers(Qt::ShiftModifier) << u"BtnCopiar2"_s;
}

// Tab goes to the next control and Shift+Tab to the previous one, round the window; no tab
// character ever gets into the preview.
void TstNickPersonalizado::previaTabuladorMueveElFoco()
{
    QFETCH(Qt::Key, tecla);
    QFETCH(Qt::KeyboardModifiers, modificadores);
    QFETCH(QString, destino);
    MemoTexto* previa = ventana->MemoPrevAdorno1;
    // The caret stands before the "c", neither at the start nor at the end, so a caret reset on
    // leaving the field would be noticed.
    PonerTexto(u"abc"_s, 2, 2);

    QTest::keyClick(previa, tecla, modificadores);

    QCOMPARE(previa->Texto(), u"abc"_s);
    // The pointer is dereferenced on the next line, and it is null when no widget has the focus.
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), destino);
    QCOMPARE(previa->textCursor().position(), 2);
}

void TstNickPersonalizado::previaNoSeleccionaAlEnfocar_data()
{
    QTest::addColumn<QString>("desde");
    QTest::addColumn<Qt::Key>("tecla");
    QTest::addColumn<Qt::FocusReason>("razon");
    // Key_unknown in the key column means no key at all: the test then calls setFocus with the
    // reason given. In the rows with a real key the reason is not used, since Qt supplies its own.
    QTest::newRow("Tab desde el último control") << u"BtnCopiar2"_s << Qt::Key_Tab << Qt::OtherFocusReason;
    QTest::newRow("Mayús+Tab desde Retroceder") << u"BtnRetroceder1"_s << Qt::Key_Backtab << Qt::OtherFocusReason;
    QTest::newRow("foco dado por el programa") << u"TxtNick"_s << Qt::Key_unknown << Qt::OtherFocusReason;
    QTest::newRow("foco por atajo") << u"TxtNick"_s << Qt::Key_unknown << Qt::ShortcutFocusReason;
    QTest::newRow("ventana de nuevo activa") << u"TxtNick"_s << Qt::Key_unknown << Qt::ActiveWindowFocusReason;
}

// Getting the focus back keeps the caret where it was and selects nothing.
void TstNickPersonalizado::previaNoSeleccionaAlEnfocar()
{
    QFETCH(QString, desde);
    QFETCH(Qt::Key, tecla);
    QFETCH(Qt::FocusReason, razon);
    MemoTexto* previa = ventana->MemoPrevAdorno1;
    PonerTexto(u"abc def"_s, 2, 2);
    auto* origen = ventana->findChild<QWidget*>(desde);
    QVERIFY(origen);
    origen->setFocus(Qt::TabFocusReason);
    // The focus must really have left the preview. Otherwise giving it back would change nothing
    // and the row would pass without having tested anything.
    QCOMPARE(QApplication::focusWidget(), origen);

    // The key is sent to the control that has the focus, and the preview gets it by the tab order;
    // the other branch names the preview directly.
    if (tecla == Qt::Key_unknown)
        previa->setFocus(razon);
    else
        QTest::keyClick(origen, tecla, tecla == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);

    VerificarFocoEnPreviaSinSeleccion(2);
}

void TstNickPersonalizado::previaPegaSaltosDeLinea_data()
{
    QTest::addColumn<QString>("pegado");
    QTest::addColumn<QString>("texto");
    QTest::newRow("LF") << u"uno\ndos"_s << u"uno\ndos"_s;
    QTest::newRow("CR LF") << u"uno\r\ndos"_s << u"uno\ndos"_s;
    QTest::newRow("CR solo") << u"uno\rdos"_s << u"uno\ndos"_s;
    // CR LF counts as one break, so these four characters become two "\n".
    QTest::newRow("dos CR LF seguidos") << u"a\r\n\r\nb"_s << u"a\n\nb"_s;
    QTest::newRow("dos CR seguidos") << u"a\r\rb"_s << u"a\n\nb"_s;
    // In this order the two do not form a pair: the LF is one break and the CR another, which
    // makes two lines more, not one.
    QTest::newRow("LF CR es dos saltos") << u"a\n\rb"_s << u"a\n\nb"_s;
    QTest::newRow("mezclados") << u"1\r\n2\r3\n4"_s << u"1\n2\n3\n4"_s;
    QTest::newRow("salto al final") << u"fin\r\n"_s << u"fin\n"_s;
    QTest::newRow("solo un salto") << u"\r"_s << u"\n"_s;
}

// A pasted text keeps its line breaks as real lines, each one character: "Retroceder" pressed once
// per character empties the field, one character at a time.
void TstNickPersonalizado::previaPegaSaltosDeLinea()
{
    QFETCH(QString, pegado);
    QFETCH(QString, texto);
    MemoTexto* previa = ventana->MemoPrevAdorno1;

    Pegar(previa, pegado);

    QCOMPARE(previa->Texto(), texto);
    // One block more than there are breaks: "1\n2\n3\n4" has three and gives four blocks, and
    // "fin\n" gives two, the last of them empty.
    QCOMPARE(previa->document()->blockCount(), texto.count(u'\n') + 1);
    VerificarFocoEnPreviaSinSeleccion(int(texto.size()));
    // For "a\n\nb" the four presses leave "a\n\n", "a\n", "a" and nothing. Each click lands on a
    // button, yet the focus is back in the preview when it is checked.
    for (qsizetype quedan = texto.size() - 1; quedan >= 0; --quedan) {
        QTest::mouseClick(ventana->BtnRetroceder1, Qt::LeftButton);
        QCOMPARE(previa->Texto(), texto.left(quedan));
        VerificarFocoEnPreviaSinSeleccion(int(quedan));
    }
}

void TstNickPersonalizado::listasComoPaletas_data()
{
    QTest::addColumn<int>("numero");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QList<orlaveta::Texto>>("paleta");
    // Copies a palette into the same type Entradas() returns, so that QCOMPARE has two lists of
    // one type to compare.
    const auto comoLista = [](const orlaveta::Paleta& p) { return QList<orlaveta::Texto>(p.cbegin(), p.cend()); };
    QTest::newRow("ListBox1") << 1 << u"Letras"_s << comoLista(orlaveta::PaletaLetras());
    QTest::newRow("ListBox2") << 2 << u"Símbolos"_s << comoLista(orlaveta::PaletaSimbolos());
    QTest::newRow("ListBox3") << 3 << u"Emoticonos"_s << comoLista(orlaveta::PaletaEmoticonos());
    QTest::newRow("ListBox4") << 4 << u"Adornos"_s << comoLista(orlaveta::PaletaAdornos());
}

// Each list shows its palette, in order, in the window's font, one entry selectable at a time,
// with a vertical scroll bar and no horizontal one, and is named for assistive tools.
void TstNickPersonalizado::listasComoPaletas()
{
    QFETCH(int, numero);
    QFETCH(QString, nombre);
    QFETCH(QList<orlaveta::Texto>, paleta);
    ListaPaleta* lista = Lista(numero);

    QCOMPARE(Entradas(lista), paleta);
    // Sorting would break the match between row and palette position, on which the row numbers in
    // the other tables of this class depend.
    QVERIFY(!lista->isSortingEnabled());
    // QFont::family() gives the family asked for, not the font that stands in for it, so this
    // holds on a system without Tahoma.
    QCOMPARE(lista->font().family(), u"Tahoma"_s);
    QCOMPARE(lista->font().pixelSize(), 11);
    QCOMPARE(lista->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(lista->verticalScrollBar()->isVisible());
    QVERIFY(!lista->horizontalScrollBar()->isVisible());
    QCOMPARE(lista->accessibleName(), nombre);
    QAccessibleInterface* accesible = QAccessible::queryAccessibleInterface(lista);
    QVERIFY(accesible);
    // The line above reads the widget's property; this asks as a screen reader would, through the
    // accessibility interface.
    QCOMPARE(accesible->text(QAccessible::Name), nombre);

    // Every row is as high as the first, and that follows the font.
    const int alto = lista->visualItemRect(lista->item(0)).height();
    QVERIFY(alto >= QFontMetrics(lista->font()).height());
    // Entries can hold characters that the font lacks and that another font supplies with taller
    // glyphs. No such entry may make its own row higher than row 0, the one measured above.
    for (int i = 1; i < lista->count(); ++i)
        QCOMPARE(lista->visualItemRect(lista->item(i)).height(), alto);
}

void TstNickPersonalizado::listasSinDesplazamientoHorizontal_data()
{
    QTest::addColumn<int>("numero");
    QTest::addColumn<bool>("letraGrande");
    for (int numero = 1; numero <= 4; ++numero)
        QTest::addRow("ListBox%d", numero) << numero << false;
    // The palettes fit their lists in the fonts at hand; in a font so large that they do not, the
    // lists still never scroll sideways.
    QTest::newRow("ListBox4 con letra grande") << 4 << true;
}

// Entries wider than the list are cut at its right edge; neither a pick, nor the arrow keys, nor
// a sideways wheel turn move the entries sideways.
void TstNickPersonalizado::listasSinDesplazamientoHorizontal()
{
    QFETCH(int, numero);
    QFETCH(bool, letraGrande);
    ListaPaleta* lista = Lista(numero);
    if (letraGrande) {
        QFont grande = lista->font();
        // At 40 pixels, against the usual 11, the entries are much wider than their list.
        grande.setPixelSize(40);
        lista->setFont(grande);
        int ancho = 0;
        for (int i = 0; i < lista->count(); ++i)
            ancho = qMax(ancho, lista->fontMetrics().horizontalAdvance(lista->item(i)->text()));
        // Makes sure the case is the intended one: if the widest entry still fitted, there would
        // be nothing to scroll and the checks below would prove little.
        QVERIFY(ancho > lista->viewport()->width());
    }
    QScrollBar* barra = lista->horizontalScrollBar();
    // Looks at the bar and at the entries themselves: a left edge other than 0 means they have
    // moved. It reads the current item, so it must be called after a pick has made one current.
    const auto sinDesplazar = [&](const char* tras) {
        if (barra->isVisible() || barra->maximum() != 0 || barra->value() != 0
            || lista->visualItemRect(lista->currentItem()).left() != 0)
            QTest::qFail(qPrintable(u"scrolled sideways after %1"_s.arg(QLatin1StringView(tras))), __FILE__, __LINE__);
        // The macros QVERIFY and QFAIL contain a bare return, which cannot stand in a lambda that
        // returns a bool. Hence the direct call to qFail above and this result, by which the
        // caller knows to stop.
        return !QTest::currentTestFailed();
    };

    // Every row is picked, so the widest entry is among them whatever the font.
    for (int fila = 0; fila < lista->count(); ++fila) {
        Elegir({numero, fila});
        if (!sinDesplazar("a click"))
            return;
    }
    lista->setFocus(Qt::TabFocusReason);
    // Left and Right are the keys that would scroll a list sideways. Home and End change the
    // selection in between, so they are tried from both ends of the list.
    for (Qt::Key tecla : {Qt::Key_Home, Qt::Key_Right, Qt::Key_Right, Qt::Key_End, Qt::Key_Left, Qt::Key_Right}) {
        QTest::keyClick(lista, tecla);
        // A key that picks an entry sends the focus to the preview, so the list gets it back
        // before the next one.
        lista->setFocus(Qt::TabFocusReason);
        if (!sinDesplazar("a key"))
            return;
    }
    const QPointF centro = QRectF(lista->viewport()->rect()).center();
    // The angle is in eighths of a degree, so -120 is 15 degrees, one notch of a common wheel,
    // here along the horizontal axis with nothing on the vertical one.
    QWheelEvent rueda(centro, lista->viewport()->mapToGlobal(centro), QPoint(), QPoint(-120, 0), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(lista->viewport(), &rueda);
    sinDesplazar("a sideways wheel turn");
}

void TstNickPersonalizado::eleccionConRaton_data()
{
    QTest::addColumn<Eleccion>("eleccion");
    QTest::addColumn<Qt::KeyboardModifiers>("modificadores");
    QTest::addColumn<int>("veces");
    QTest::addColumn<QString>("texto");
    const Qt::KeyboardModifiers nada;
    QTest::newRow("a") << Eleccion {1, 0} << nada << 1 << u"a"_s;
    QTest::newRow("? tres veces") << Eleccion {2, 7} << nada << 3 << u"???"_s;
    QTest::newRow("(3 tres veces") << Eleccion {1, 14} << nada << 3 << u"(3(3(3"_s;
    // A row is picked by position, not by its text: the same character can stand at two rows, and
    // this names the one among the variants of the d.
    QTest::newRow("ð de la d, no el de la a") << Eleccion {1, 23} << nada << 1 << u"ð"_s;
    QTest::newRow("Z, la última letra") << Eleccion {1, 127} << nada << 1 << u"Z"_s;
    QTest::newRow("¦, el último símbolo") << Eleccion {2, 28} << nada << 2 << u"¦¦"_s;
    // The entry appears twice in the palette. Picking the second must leave row 12 selected, not
    // the row of the first.
    QTest::newRow(":\\ repetido, el segundo") << Eleccion {3, 12} << nada << 2 << u":\\:\\"_s;
    QTest::newRow(":o] entero") << Eleccion {3, 6} << nada << 1 << u":o]"_s;
    QTest::newRow("adorno con comillas") << Eleccion {4, 83} << nada << 1 << u"°¨¨°º\"°¨¨°"_s;
    QTest::newRow("el último adorno") << Eleccion {4, 84} << nada << 1 << u"**´¯`**´¯`**"_s;
    // In a single-selection list Qt takes Ctrl+click on the selected entry as a request to
    // deselect it. The second and third clicks here must still insert and leave the row selected.
    QTest::newRow("con Ctrl, tres veces")
        << Eleccion {1, 109} << Qt::KeyboardModifiers(Qt::ControlModifier) << 3 << u"|_||_||_|"_s;
    QTest::newRow("con Mayús, dos veces")
        << Eleccion {3, 0} << Qt::KeyboardModifiers(Qt::ShiftModifier) << 2 << u":):)"_s;
}

// Every click on an entry inserts it once, the one already selected too, and leaves the focus in
// the preview with the caret after it and the entry still selected.
void TstNickPersonalizado::eleccionConRaton()
{
    QFETCH(Eleccion, eleccion);
    QFETCH(Qt::KeyboardModifiers, modificadores);
    QFETCH(int, veces);
    QFETCH(QString, texto);
    ListaPaleta* lista = Lista(eleccion.lista);
    // The checks inside the loop use the text as the list holds it; the last one uses the literal
    // of the table, which ties the row number to the entry expected there.
    const QString entrada = lista->item(eleccion.fila)->text();

    // With "(3" clicked three times the caret goes to 2, 4 and 6. From the second click on the row
    // is already selected, so no change of selection accompanies the insertion.
    for (int vez = 1; vez <= veces; ++vez) {
        Elegir(eleccion, modificadores);
        QCOMPARE(ventana->MemoPrevAdorno1->Texto(), entrada.repeated(vez));
        VerificarFocoEnPreviaSinSeleccion(int(entrada.size() * vez));
        QCOMPARE(FilaSeleccionada(lista), eleccion.fila);
    }
    QCOMPARE(ventana->MemoPrevAdorno1->Texto(), texto);
}

// A double click is two clicks as the system delivers them (press, release, press and double
// click, release): the entry goes in twice.
void TstNickPersonalizado::dobleClicSonDosElecciones()
{
    ListaPaleta* lista = ventana->ListBox3;
    const QPoint punto = lista->visualItemRect(lista->item(6)).center();
    QTest::mousePress(lista->viewport(), Qt::LeftButton, {}, punto);
    QTest::mouseRelease(lista->viewport(), Qt::LeftButton, {}, punto);
    // The first click has done its work before the second begins; it does not wait to see whether
    // a double click follows.
    QCOMPARE(ventana->MemoPrevAdorno1->Texto(), u":o]"_s);
    QTest::mousePress(lista->viewport(), Qt::LeftButton, {}, punto);
    // The second click brings both a press and a double-click event, which together must count
    // once: the text grows from three characters to six, not to nine.
    QMouseEvent doble(QEvent::MouseButtonDblClick, punto, lista->viewport()->mapToGlobal(punto), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(lista->viewport(), &doble);
    QTest::mouseRelease(lista->viewport(), Qt::LeftButton, {}, punto);

    QCOMPARE(ventana->MemoPrevAdorno1->Texto(), u":o]:o]"_s);
    VerificarFocoEnPreviaSinSeleccion(6);
    QCOMPARE(FilaSeleccionada(lista), 6);
}

void TstNickPersonalizado::otrosBotonesNoEligen_data()
{
    QTest::addColumn<Qt::MouseButton>("boton");
    // The row selected beforehand, or -1 to start with none.
    QTest::addColumn<int>("elegida");
    QTest::newRow("derecho, sin elegida") << Qt::RightButton << -1;
    QTest::newRow("derecho, con otra elegida") << Qt::RightButton << 3;
    QTest::newRow("central, con otra elegida") << Qt::MiddleButton << 3;
}

// Only the left button picks; the others neither insert nor change the list's selected entry.
void TstNickPersonalizado::otrosBotonesNoEligen()
{
    QFETCH(Qt::MouseButton, boton);
    QFETCH(int, elegida);
    ListaPaleta* lista = ventana->ListBox2;
    // Selecting a row from the program is no pick: the preview is expected to be empty at the end
    // of these rows too.
    if (elegida >= 0)
        lista->setCurrentRow(elegida);

    // Row 5 is neither of the starting states, none and row 3, so a selection moved by the click
    // would show.
    QTest::mouseClick(lista->viewport(), boton, {}, lista->visualItemRect(lista->item(5)).center());

    QCOMPARE(ventana->MemoPrevAdorno1->Texto(), QString());
    QCOMPARE(FilaSeleccionada(lista), elegida);
}

void TstNickPersonalizado::eleccionConTeclas_data()
{
    QTest::addColumn<int>("numero");
    QTest::addColumn<int>("antes"); // the selected row; -1: none (Qt makes the first current)
    QTest::addColumn<Qt::Key>("tecla");
    QTest::addColumn<Qt::KeyboardModifiers>("modificadores");
    QTest::addColumn<int>("despues"); // the row picked; -1: no pick; OtraPagina: a page away
    const Qt::KeyboardModifiers nada;
    QTest::newRow("abajo") << 1 << 5 << Qt::Key_Down << nada << 6;
    QTest::newRow("arriba") << 1 << 5 << Qt::Key_Up << nada << 4;
    QTest::newRow("Ctrl+abajo") << 2 << 5 << Qt::Key_Down << Qt::KeyboardModifiers(Qt::ControlModifier) << 6;
    QTest::newRow("inicio") << 2 << 5 << Qt::Key_Home << nada << 0;
    // The third list has 35 entries, so its last row is 34; the fourth has 85 and ends at 84.
    QTest::newRow("fin") << 3 << 5 << Qt::Key_End << nada << 34;
    QTest::newRow("página abajo") << 4 << 0 << Qt::Key_PageDown << nada << OtraPagina;
    QTest::newRow("página arriba") << 4 << 84 << Qt::Key_PageUp << nada << OtraPagina;
    // A typed letter looks for an entry that begins with it; the first "c" of the letters is row
    // 16, the same row insercionEnLaPrevia_data uses for it.
    QTest::newRow("letra c") << 1 << 0 << Qt::Key_C << nada << 16;
    // The search starts after the current row, so "a" typed on row 0 moves on to another entry of
    // that letter, row 11, just before the "b" at row 12.
    QTest::newRow("letra a estando en la a") << 1 << 0 << Qt::Key_A << nada << 11;
    // The first match is taken: row 126, although the last row, 127, is a "Z" as well.
    QTest::newRow("letra Z con Mayús") << 1 << 0 << Qt::Key_Z << Qt::KeyboardModifiers(Qt::ShiftModifier) << 126;
    QTest::newRow("signo =") << 3 << 0 << Qt::Key_Equal << nada << 16;
    // With nothing selected, row 0 is current all the same: Down moves on from it to row 1, while
    // Space in the next row of the table selects row 0 itself.
    QTest::newRow("abajo sin selección") << 1 << -1 << Qt::Key_Down << nada << 1;
    QTest::newRow("espacio sin selección") << 1 << -1 << Qt::Key_Space << nada << 0;
    QTest::newRow("fin sin selección") << 4 << -1 << Qt::Key_End << nada << 84;
    // From here on the key leaves the selection as it was: there is no row to move to, the entry
    // is already selected, or the key does not choose entries.
    QTest::newRow("arriba en la primera") << 1 << 0 << Qt::Key_Up << nada << -1;
    QTest::newRow("inicio en la primera") << 2 << 0 << Qt::Key_Home << nada << -1;
    QTest::newRow("fin en la última") << 3 << 34 << Qt::Key_End << nada << -1;
    QTest::newRow("espacio en la elegida") << 1 << 5 << Qt::Key_Space << nada << -1;
    QTest::newRow("Ctrl+espacio en la elegida")
        << 1 << 5 << Qt::Key_Space << Qt::KeyboardModifiers(Qt::ControlModifier) << -1;
    QTest::newRow("Intro") << 1 << 5 << Qt::Key_Return << nada << -1;
    QTest::newRow("izquierda") << 4 << 5 << Qt::Key_Left << nada << -1;
    QTest::newRow("derecha") << 4 << 5 << Qt::Key_Right << nada << -1;
}

// A key that selects another entry inserts that entry, once, and the focus goes to the preview; a
// key that selects nothing new inserts nothing and leaves the focus and the selection in the list.
void TstNickPersonalizado::eleccionConTeclas()
{
    QFETCH(int, numero);
    QFETCH(int, antes);
    QFETCH(Qt::Key, tecla);
    QFETCH(Qt::KeyboardModifiers, modificadores);
    QFETCH(int, despues);
    ListaPaleta* lista = Lista(numero);
    // The row is set before the list gets the focus. With -1 this is skipped and the list is left
    // as init() made it, with nothing selected.
    if (antes >= 0)
        lista->setCurrentRow(antes);
    lista->setFocus(Qt::TabFocusReason);
    // Neither the selection made by the program nor the arrival of the focus may have inserted
    // anything, or the result of the key could not be told apart.
    QCOMPARE(FilaSeleccionada(lista), antes);
    QCOMPARE(ventana->MemoPrevAdorno1->Texto(), QString());

    QTest::keyClick(lista, tecla, modificadores);

    const int fila = FilaSeleccionada(lista);
    if (despues == -1) {
        QCOMPARE(ventana->MemoPrevAdorno1->Texto(), QString());
        QCOMPARE(QApplication::focusWidget(), lista);
        QCOMPARE(fila, antes);
        return;
    }
    // The number of rows in a page is not known beforehand, so a move of more than one row is
    // enough: from row 0, row 2 or beyond.
    if (despues == OtraPagina)
        QVERIFY2(fila >= 0 && qAbs(fila - antes) > 1, qPrintable(u"row %1 selected"_s.arg(fila)));
    else
        QCOMPARE(fila, despues);
    // Read from the row that ended up selected, because for a page key the table does not say
    // which one that is.
    const QString entrada = lista->item(fila)->text();
    QCOMPARE(ventana->MemoPrevAdorno1->Texto(), entrada);
    VerificarFocoEnPreviaSinSeleccion(int(entrada.size()));
}

void TstNickPersonalizado::entrarEnListaNoInserta_data()
{
    QTest::addColumn<QString>("desde");
    QTest::addColumn<Qt::Key>("tecla");
    QTest::addColumn<int>("numero");
    QTest::addColumn<int>("elegida");
    // The rows follow the tab order of the panel: BtnBorrar1, the four lists in turn, then
    // BtnCopiar1. Each starts from the neighbour of the list it enters.
    QTest::newRow("Tab a ListBox1") << u"BtnBorrar1"_s << Qt::Key_Tab << 1 << -1;
    QTest::newRow("Mayús+Tab a ListBox1") << u"ListBox2"_s << Qt::Key_Backtab << 1 << -1;
    QTest::newRow("Tab a ListBox4") << u"ListBox3"_s << Qt::Key_Tab << 4 << -1;
    QTest::newRow("Mayús+Tab a ListBox4") << u"BtnCopiar1"_s << Qt::Key_Backtab << 4 << -1;
    QTest::newRow("Tab a ListBox2 con una elegida") << u"ListBox1"_s << Qt::Key_Tab << 2 << 3;
    QTest::newRow("Mayús+Tab a ListBox3 con una elegida") << u"ListBox4"_s << Qt::Key_Backtab << 3 << 20;
}

// Moving into a list with the keyboard is no pick, with or without an entry already selected.
void TstNickPersonalizado::entrarEnListaNoInserta()
{
    QFETCH(QString, desde);
    QFETCH(Qt::Key, tecla);
    QFETCH(int, numero);
    QFETCH(int, elegida);
    ListaPaleta* lista = Lista(numero);
    if (elegida >= 0)
        lista->setCurrentRow(elegida);
    auto* origen = ventana->findChild<QWidget*>(desde);
    // findChild gives null for a name no widget has, so a misspelt name in the table stops the row
    // here.
    QVERIFY(origen);
    origen->setFocus(Qt::TabFocusReason);

    QTest::keyClick(origen, tecla, tecla == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);

    QCOMPARE(QApplication::focusWidget(), lista);
    QCOMPARE(ventana->MemoPrevAdorno1->Texto(), QString());
    QCOMPARE(FilaSeleccionada(lista), elegida);

    // Nor is leaving it.
    QTest::keyClick(lista, Qt::Key_Tab);
    QCOMPARE(ventana->MemoPrevAdorno1->Texto(), QString());
    QCOMPARE(FilaSeleccionada(lista), elegida);
}

// With no entry selected the routine inserts nothing and leaves the focus where it is.
void TstNickPersonalizado::insertarSinEntradaElegida()
{
    PonerTexto(u"ab"_s, 1, 1);
    // The focus is put in another field on purpose: had it stayed in the preview, a routine that
    // moved it there would go unnoticed.
    ventana->TxtNick->setFocus();

    // Called directly, since a click on an entry would select it first and the case could not
    // arise.
    InsertarElementoLista(ventana->ListBox2);

    QCOMPARE(ventana->MemoPrevAdorno1->Texto(), u"ab"_s);
    QCOMPARE(ventana->MemoPrevAdorno1->textCursor().position(), 1);
    QCOMPARE(QApplication::focusWidget(), ventana->TxtNick);
}

void TstNickPersonalizado::insercionEnLaPrevia_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("ancla");
    QTest::addColumn<int>("posicion");
    QTest::addColumn<Elecciones>("elecciones");
    QTest::addColumn<QString>("resultado");
    QTest::addColumn<int>("cursor");
    // Short names for the picks used below. In order they insert "a", "b", "(3", "c", "|_|", ":)"
    // and "¨°o.O".
    const Eleccion a {1, 0}, b {1, 12}, tres {1, 14}, c {1, 16}, u {1, 109}, sonrisa {3, 0}, ojos {4, 6};
    // The lengths add up to the caret: 1 for "a", 2 for "(3" and 3 for "|_|" make 6.
    QTest::newRow("a, (3, |_|") << QString() << 0 << 0 << Elecciones {a, tres, u} << u"a(3|_|"_s << 6;
    QTest::newRow("sustituye la selección") << u"abcd"_s << 1 << 3 << Elecciones {tres} << u"a(3d"_s << 3;
    // Anchor at 3 and caret at 1 cover the same "bc" as the row above, so the result is the same
    // too: "(3" goes in at 1 and the caret ends at 3, not at the old anchor plus 2.
    QTest::newRow("sustituye la selección hecha hacia atrás")
        << u"abcd"_s << 3 << 1 << Elecciones {tres} << u"a(3d"_s << 3;
    QTest::newRow("sustituye todo") << u"abcd"_s << 0 << 4 << Elecciones {ojos} << u"¨°o.O"_s << 5;
    QTest::newRow("en medio y la siguiente detrás") << u"ad"_s << 1 << 1 << Elecciones {b, c} << u"abcd"_s << 3;
    QTest::newRow("al principio") << u"xy"_s << 0 << 0 << Elecciones {sonrisa} << u":)xy"_s << 2;
    // Position 3 is the start of the second line, after "ab" and the break. Three characters and
    // then one more take the caret to 7.
    QTest::newRow("tras un salto de línea") << u"ab\ncd"_s << 3 << 3 << Elecciones {u, a} << u"ab\n|_|acd"_s << 7;
    // From position 1 the picks add 5, 1 and 2 characters, which leaves the caret at 9, before the
    // last "-".
    QTest::newRow("de varias listas") << u"--"_s << 1 << 1 << Elecciones {ojos, a, sonrisa} << u"-¨°o.Oa:)-"_s << 9;
}

// A pick replaces the preview's selection, or goes in at the caret, and the caret stands right
// after it, so the next pick follows it.
void TstNickPersonalizado::insercionEnLaPrevia()
{
    QFETCH(QString, texto);
    QFETCH(int, ancla);
    QFETCH(int, posicion);
    QFETCH(Elecciones, elecciones);
    QFETCH(QString, resultado);
    QFETCH(int, cursor);
    PonerTexto(texto, ancla, posicion);

    for (const Eleccion& eleccion : elecciones) {
        Elegir(eleccion);
        // The entry stays marked although the focus has gone to the preview, and picks from other
        // lists do not matter to it.
        QCOMPARE(FilaSeleccionada(Lista(eleccion.lista)), eleccion.fila);
    }

    QCOMPARE(ventana->MemoPrevAdorno1->Texto(), resultado);
    VerificarFocoEnPreviaSinSeleccion(cursor);
}

void TstNickPersonalizado::deshacerNoQuitaLaInsercion_data()
{
    // `antes` is typed before the pick and `despues` after it; `deshecho` is what must remain once
    // everything that can be undone has been.
    QTest::addColumn<QString>("antes");
    QTest::addColumn<Eleccion>("eleccion");
    QTest::addColumn<QString>("despues");
    QTest::addColumn<QString>("deshecho");
    QTest::newRow("sola") << QString() << Eleccion {1, 0} << QString() << u"a"_s;
    QTest::newRow("tras lo tecleado") << u"xy"_s << Eleccion {1, 14} << QString() << u"xy(3"_s;
    // Before the undo the text is "x¨°o.Oyz". Undo takes away "yz" and stops there, leaving the
    // "x" typed before the pick.
    QTest::newRow("entre lo tecleado") << u"x"_s << Eleccion {4, 6} << u"yz"_s << u"x¨°o.O"_s;
}

// Undo takes back what was typed after a pick, but never the pick itself, nor what came before it.
void TstNickPersonalizado::deshacerNoQuitaLaInsercion()
{
    QFETCH(QString, antes);
    QFETCH(Eleccion, eleccion);
    QFETCH(QString, despues);
    QFETCH(QString, deshecho);
    MemoTexto* previa = ventana->MemoPrevAdorno1;
    // Typed with keys so that the text enters the undo history; set with PonerTexto it could not
    // be undone anyway and the test would prove nothing about it.
    QTest::keyClicks(previa, antes);
    Elegir(eleccion);
    QTest::keyClicks(previa, despues);
    QCOMPARE(previa->Texto(), deshecho + despues);

    // The first Ctrl+Z removes all of `despues` in one step, as letters typed in a row are undone
    // together. The other two find nothing left to undo and must change nothing, the pick
    // included.
    for (int vez = 0; vez < 3; ++vez) {
        QTest::keyClick(previa, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(previa->Texto(), deshecho);
    }
    VerificarFocoEnPreviaSinSeleccion(int(deshecho.size()));
}

void TstNickPersonalizado::retrocederEnTextoLargo_data()
{
    QTest::addColumn<int>("cursor");
    // The caret is the only thing that varies; the text has 100,000 characters in each row, so
    // this is its very end.
    QTest::newRow("al final") << 100000;
    QTest::newRow("en medio") << 50000;
    QTest::newRow("tras el primero") << 1;
    QTest::newRow("al principio") << 0;
}

// On a long preview the one character goes in place: the document reports the removal of one
// character, not a new text.
void TstNickPersonalizado::retrocederEnTextoLargo()
{
    QFETCH(int, cursor);
    MemoTexto* previa = ventana->MemoPrevAdorno1;
    QString texto;
    // Letters from a to z over and over: neighbours differ, so removing the character on the wrong
    // side of the caret gives another text, and each letter is a single UTF-16 unit, so positions
    // and characters agree.
    for (int i = 0; i < 100000; ++i)
        texto.append(QChar(u'a' + i % 26));
    PonerTexto(texto, cursor, cursor);
    // Connected after PonerTexto, whose own changes to the document would otherwise be counted.
    QSignalSpy cambios(previa->document(), &QTextDocument::contentsChange);

    QTest::mouseClick(ventana->BtnRetroceder1, Qt::LeftButton);

    // There is nothing before the caret to remove, so the document must not report any change, not
    // even an empty one, while the focus still goes to the preview.
    if (cursor == 0) {
        QCOMPARE(cambios.count(), 0);
        QCOMPARE(previa->Texto(), texto);
        VerificarFocoEnPreviaSinSeleccion(0);
        return;
    }
    QCOMPARE(cambios.count(), 1);
    // The signal carries the position, the characters removed and the characters added. With the
    // caret at 50000 that is 49999, 1 and 0; replacing the whole text would report far larger
    // numbers.
    QCOMPARE(cambios.first(), (QList<QVariant> {cursor - 1, 1, 0}));
    // QString::remove works in place, so it is applied to a copy.
    QCOMPARE(previa->Texto(), QString(texto).remove(cursor - 1, 1));
    VerificarFocoEnPreviaSinSeleccion(cursor - 1);
}

// Supplies main() with a QApplication, which widgets need. The .moc file is included after it
// because the class with Q_OBJECT is defined in a .cpp file, and its generated code must see that
// definition.
QTEST_MAIN(TstNickPersonalizado)
#include "tst_nickpersonalizado.moc"
