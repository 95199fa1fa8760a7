#include "Campos.h"

#include "Unicode.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QValidator>

#include <algorithm>
#include <limits>

namespace {

bool EsSaltoDeLinea(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// QLineEdit keeps "\n" and "\t" in its text and only draws them as spaces. The validator sees
// every change with the caret after it, so a pasted text is the part that ends at the caret:
// from its first line break up to the caret goes.
class UnaLinea : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& texto, int& cursor) const override
    {
        if (const auto salto = std::find_if(texto.cbegin(), texto.cend(), EsSaltoDeLinea); salto != texto.cend()) {
            const int inicio = static_cast<int>(salto - texto.cbegin());
            const int fin = cursor > inicio ? cursor : static_cast<int>(texto.size());
            texto.remove(inicio, fin - inicio);
            cursor = std::min(cursor, inicio);
        }
        texto = SinSustitutosSueltos(std::move(texto));
        return Acceptable;
    }
};

// True when the UTF-16 offset `pos` stands between the two halves of one character.
bool PartePar(QStringView texto, qsizetype pos)
{
    return pos > 0 && pos < texto.size() && texto[pos - 1].isHighSurrogate() && texto[pos].isLowSurrogate();
}

bool PartePar(const QTextDocument* documento, int pos)
{
    return pos > 0 && documento->characterAt(pos - 1).isHighSurrogate() && documento->characterAt(pos).isLowSurrogate();
}

// Qt's carets can stop inside a character: with Thai anywhere in a text, Qt 6.4 takes libthai's
// cells for grapheme boundaries and finds one between the two halves of every character beyond
// the first plane, so an arrow key or a click stops there and Delete removes half a character.
// Where a forward deletion from `desde` (at the start of such a character) ends: one grapheme
// on, as Qt counts it, and never inside a character.
qsizetype FinDeBorrarAdelante(const QString& texto, qsizetype desde)
{
    QTextBoundaryFinder grafemas(QTextBoundaryFinder::Grapheme, texto);
    grafemas.setPosition(desde);
    qsizetype fin = grafemas.toNextBoundary();
    if (fin < 0)
        fin = texto.size();
    return PartePar(texto, fin) ? fin + 1 : fin;
}

void CopiarAlPortapapeles(const QString& texto)
{
    // Copying nothing leaves the clipboard as it was.
    if (!texto.isEmpty())
        QGuiApplication::clipboard()->setText(texto, QClipboard::Clipboard);
}

int FilaSeleccionada(const QListWidget* lista)
{
    const QListWidgetItem* elegido = ElementoSeleccionado(lista);
    return elegido ? lista->row(elegido) : -1;
}

} // namespace

bool EsIntro(const QKeyEvent* tecla)
{
    return tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
}

bool IntroComoEspacio::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    // The key goes on as Space: the button goes down on the press and clicks once on the release.
    // Every release goes on, so that none leaves the button down.
    const auto* tecla = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modificadores = tecla->modifiers() & ~Qt::KeypadModifier;
    if (EsIntro(tecla) && (event->type() == QEvent::KeyRelease || modificadores == Qt::NoModifier)) {
        QKeyEvent espacio(tecla->type(), Qt::Key_Space, modificadores, QStringLiteral(" "), tecla->isAutoRepeat());
        QCoreApplication::sendEvent(watched, &espacio);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

namespace {

// The application's style, but for a radio button's clickable part, which is all of it. (Qt's
// hit test and its accessible rectangle for a radio button both ask the style for that part.)
class OpcionEntera : public QProxyStyle {
public:
    explicit OpcionEntera(QObject* dueno)
        : QProxyStyle(QApplication::style()->name())
    {
        setParent(dueno);
    }

    QRect subElementRect(SubElement elemento, const QStyleOption* opcion, const QWidget* control) const override
    {
        if (elemento == SE_RadioButtonClickRect)
            return opcion->rect;
        return QProxyStyle::subElementRect(elemento, opcion, control);
    }
};

} // namespace

ParDeOpciones::ParDeOpciones(QRadioButton* primera, QRadioButton* segunda, QObject* parent)
    : QObject(parent)
    , primera_(primera)
    , segunda_(segunda)
{
    // (A child of this object, which is made after the buttons, the style outlives them.)
    auto* estilo = new OpcionEntera(this);
    for (QRadioButton* opcion : {primera_, segunda_})
        opcion->setStyle(estilo);

    // Qt hands the tab stop to whichever button gets the focus, checked or not (a press released
    // away from the button checks nothing), so it goes back to the checked one when the check
    // changes and when the focus leaves the pair.
    for (QRadioButton* opcion : {primera_, segunda_}) {
        opcion->installEventFilter(this);
        connect(opcion, &QRadioButton::toggled, this, &ParDeOpciones::ParadaDeTabEnLaMarcada);
    }
    ParadaDeTabEnLaMarcada();
}

bool ParDeOpciones::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        ParadaDeTabEnLaMarcada();
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down: {
            // With two buttons, the next one either way, round the group, is the other one.
            QRadioButton* otra = watched == primera_ ? segunda_ : primera_;
            otra->setChecked(true);
            otra->setFocus(Qt::TabFocusReason);
            return true;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ParDeOpciones::ParadaDeTabEnLaMarcada()
{
    for (QRadioButton* opcion : {primera_, segunda_})
        opcion->setFocusPolicy(opcion->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

QListWidgetItem* ElementoSeleccionado(const QListWidget* lista)
{
    const QList<QListWidgetItem*> elegidos = lista->selectedItems();
    return elegidos.isEmpty() ? nullptr : elegidos.first();
}

CampoTexto::CampoTexto(QWidget* parent)
    : QLineEdit(parent)
{
    // The default limit of 32767 characters would cut long nicks without a word.
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(new UnaLinea(this));

    // A caret or selection end that Qt leaves inside a character goes on past it, the way it was
    // moving, so that nothing typed or deleted there can break the character.
    connect(this, &QLineEdit::cursorPositionChanged, this, [this](int antes, int ahora) {
        if (!PartePar(text(), ahora))
            return;
        const int destino = ahora > antes ? ahora + 1 : ahora - 1;
        if (hasSelectedText()) {
            const int ancla = ahora == selectionStart() ? selectionEnd() : selectionStart();
            setSelection(ancla, destino - ancla);
        } else {
            setCursorPosition(destino);
        }
    });
    connect(this, &QLineEdit::selectionChanged, this, [this] {
        if (!hasSelectedText())
            return;
        const int cursor = cursorPosition();
        const int ancla = cursor == selectionStart() ? selectionEnd() : selectionStart();
        if (PartePar(text(), ancla)) {
            const int afuera = ancla > cursor ? ancla + 1 : ancla - 1;
            setSelection(afuera, cursor - afuera);
        }
    });
}

void CampoTexto::keyPressEvent(QKeyEvent* event)
{
    // Delete before a character beyond the first plane: Qt may take half of it (see above).
    const QString texto = text();
    const int cursor = cursorPosition();
    if (event->matches(QKeySequence::Delete) && !isReadOnly() && !hasSelectedText() && PartePar(texto, cursor + 1)) {
        setSelection(cursor, static_cast<int>(FinDeBorrarAdelante(texto, cursor)) - cursor);
        del();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

qsizetype CampoTexto::BorrarAntesDelCursor()
{
    const TramoDeTexto tramo = TramoARetroceder(text(), InicioDeSeleccion());
    if (tramo.desde == tramo.hasta)
        return tramo.desde;
    // Qt's own Backspace from the end of the character, never setText(), which would clear the undo
    // history. Undo then gives the character back with the caret after it, as for the key. A move of
    // the caret closes Qt's undo step, so that a press never joins the one before it.
    setCursorPosition(static_cast<int>(tramo.desde));
    setCursorPosition(static_cast<int>(tramo.hasta));
    for (qsizetype unidades = tramo.hasta - tramo.desde; unidades > 0 && cursorPosition() > tramo.desde; --unidades)
        backspace();
    return tramo.desde;
}

void CampoTexto::BorrarTodo()
{
    // As Ctrl+A and Delete: undo gives the whole text back, selected.
    selectAll();
    del();
}

void CampoTexto::Copiar() const
{
    CopiarAlPortapapeles(text());
}

void CampoTexto::EnfocarConCursor(qsizetype posicion)
{
    setFocus();
    setCursorPosition(static_cast<int>(posicion));
}

qsizetype CampoTexto::InicioDeSeleccion() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

void CampoTexto::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Qt selects all on Tab, Backtab and shortcuts; a focus given by the program selects too, a
    // click or the window coming back to the front does not.
    if (event->reason() == Qt::OtherFocusReason)
        selectAll();
}

void CampoTexto::focusOutEvent(QFocusEvent* event)
{
    // Qt keeps the selection when the focus goes to a popup menu or another window, but drops it
    // when the menu bar takes the focus, which it does while it is worked from the keyboard (Alt, an
    // access key) and until it hands the focus back. That is a trip to the menus as well.
    if (event->reason() == Qt::MenuBarFocusReason) {
        QFocusEvent alMenu(QEvent::FocusOut, Qt::PopupFocusReason);
        QLineEdit::focusOutEvent(&alMenu);
        return;
    }
    // Qt drops the selection when the focus leaves and keeps the caret at whichever end of it the
    // selection was made towards. The buttons that act "at the start of the selection" come after
    // the focus has gone to them, so the caret goes to that start.
    const qsizetype inicio = hasSelectedText() ? selectionStart() : -1;
    QLineEdit::focusOutEvent(event);
    if (inicio >= 0 && !hasSelectedText())
        setCursorPosition(static_cast<int>(inicio));
}

MemoTexto::MemoTexto(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setLineWrapMode(WidgetWidth);
    // A run without spaces longer than a line wraps too, so nothing ever needs horizontal scrolling.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // As in CampoTexto: neither end of the selection stays inside a character.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this, anterior = 0]() mutable {
        QTextCursor cursor = textCursor();
        int posicion = cursor.position();
        int ancla = cursor.anchor();
        const bool posicionEnPar = PartePar(document(), posicion);
        const bool anclaEnPar = PartePar(document(), ancla);
        if (!posicionEnPar && !anclaEnPar) {
            anterior = posicion;
            return;
        }
        if (ancla == posicion) {
            posicion = ancla = posicion > anterior ? posicion + 1 : posicion - 1;
        } else {
            if (anclaEnPar)
                ancla += ancla < posicion ? -1 : 1;
            if (posicionEnPar)
                posicion += posicion > ancla ? 1 : -1;
        }
        cursor.setPosition(ancla);
        cursor.setPosition(posicion, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    });
}

QString MemoTexto::Texto() const
{
    // toPlainText() would also turn no-break spaces into spaces. A pasted U+2028 stays in its
    // paragraph as a line break of its own; it is copied like the others.
    QString texto = document()->toRawText();
    // One pass for both separators, U+2028 and U+2029, which differ in the last bit alone. The
    // first loop runs over whole blocks of 16 units, which the compiler turns into vector
    // instructions: a million characters in a sixth of a millisecond.
    QChar* unidades = texto.data();
    const auto comoSalto = [](QChar c) { return (c.unicode() | 1) == 0x2029 ? QChar(u'\n') : c; };
    const qsizetype enBloques = texto.size() & ~qsizetype {15};
    for (qsizetype i = 0; i < enBloques; ++i)
        unidades[i] = comoSalto(unidades[i]);
    for (qsizetype i = enBloques; i < texto.size(); ++i)
        unidades[i] = comoSalto(unidades[i]);
    return texto;
}

qsizetype MemoTexto::BorrarAntesDelCursor()
{
    QTextCursor cursor = textCursor();
    // The units just around the caret are all the rule reads: a long text is not copied out to
    // lose one character.
    const int inicio = cursor.selectionStart();
    const int desdeCerca = std::max(0, inicio - 2);
    QString cerca;
    for (int i = desdeCerca; i < std::min(inicio + 1, document()->characterCount()); ++i)
        cerca += document()->characterAt(i);
    TramoDeTexto tramo = TramoARetroceder(cerca, inicio - desdeCerca);
    tramo.desde += desdeCerca;
    tramo.hasta += desdeCerca;
    if (tramo.desde == tramo.hasta)
        return tramo.desde;
    // Undo puts the caret where it stood as the edit block began: after the character.
    if (cursor.hasSelection() || cursor.position() != tramo.hasta)
        cursor.setPosition(static_cast<int>(tramo.hasta));
    // Removed in place: a long preview is not rebuilt to lose one character. Inside an edit block
    // the cursor does not work out its place on screen at every move, which on a long paragraph
    // costs as much as the removal itself.
    cursor.beginEditBlock();
    cursor.setPosition(static_cast<int>(tramo.desde), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    return tramo.desde;
}

void MemoTexto::BorrarTodo()
{
    if (document()->isEmpty())
        return;
    // clear() would clear the undo history as well. Undo puts the caret at the end, where the
    // edit block begins.
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::Start, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void MemoTexto::Copiar() const
{
    CopiarAlPortapapeles(Texto());
}

void MemoTexto::EnfocarConCursor(qsizetype posicion)
{
    // A caret already there stays as it is: setting it again would have Qt repaint the field and
    // lay out the whole paragraph to find the caret on screen, a long wait on a long text.
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection() || cursor.position() != posicion) {
        cursor.setPosition(static_cast<int>(posicion));
        setTextCursor(cursor);
    }
    setFocus();
}

qsizetype MemoTexto::InicioDeSeleccion() const
{
    return textCursor().selectionStart();
}

qsizetype MemoTexto::Fin() const
{
    return document()->characterCount() - 1;
}

void MemoTexto::keyPressEvent(QKeyEvent* event)
{
    if (EsIntro(event)) {
        event->accept();
        return;
    }
    // Delete before a character beyond the first plane, as in CampoTexto.
    if (event->matches(QKeySequence::Delete) && !isReadOnly()) {
        QTextCursor cursor = textCursor();
        const QTextBlock bloque = cursor.block();
        const int enBloque = cursor.position() - bloque.position();
        if (!cursor.hasSelection() && PartePar(bloque.text(), enBloque + 1)) {
            const int fin = bloque.position() + static_cast<int>(FinDeBorrarAdelante(bloque.text(), enBloque));
            cursor.setPosition(fin, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            setTextCursor(cursor);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MemoTexto::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    // insertText() makes "\n", "\r\n", "\r" and U+2029 one line break each.
    QTextCursor cursor = textCursor();
    cursor.insertText(SinSustitutosSueltos(source->text()));
    setTextCursor(cursor);
    ensureCursorVisible();
}

ListaPaleta::ListaPaleta(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(SingleSelection);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QItemSelectionModel::SelectionFlags ListaPaleta::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // Qt's single selection lets Ctrl+click and Ctrl+Space take the selection away; a palette list
    // keeps its entry selected, and Ctrl+click on it is a click like any other.
    const QItemSelectionModel::SelectionFlags orden = QListWidget::selectionCommand(index, event);
    return orden.testFlag(QItemSelectionModel::Deselect) ? QItemSelectionModel::ClearAndSelect : orden;
}

void ListaPaleta::keyPressEvent(QKeyEvent* event)
{
    const int antes = FilaSeleccionada(this);
    QListWidget::keyPressEvent(event);
    const int ahora = FilaSeleccionada(this);
    if (ahora >= 0 && ahora != antes)
        emit Elegida();
}

void ListaPaleta::mousePressEvent(QMouseEvent* event)
{
    // Only the left button picks; the others would move the selection without inserting anything.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    filaAlPulsar_ = FilaSeleccionada(this);
    QListWidget::mousePressEvent(event);
}

void ListaPaleta::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // A click on an entry is a pick even when that entry was selected already; a press dragged
    // onto another entry picks the one it ends on.
    const int ahora = FilaSeleccionada(this);
    if (ahora >= 0 && (indexAt(event->position().toPoint()).row() == ahora || ahora != filaAlPulsar_))
        emit Elegida();
}
