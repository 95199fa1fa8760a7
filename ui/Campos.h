#pragma once

// The editing controls of the main window, with the behaviour the program's fields have on every
// platform, and the editing steps of both panels' buttons, each one method of its field; and the
// keys of its buttons.

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

class QKeyEvent;
class QRadioButton;

// Return or the keypad's Enter.
bool EsIntro(const QKeyEvent* tecla);

// Installed on push buttons: a focused button takes Enter as it takes Space, where Qt leaves Enter
// to a dialog's default button and the main window has none.
class IntroComoEspacio : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Two radio buttons as one tab stop, at the checked one; an arrow key checks and focuses the other.
// Each takes clicks over the whole of its rectangle, as the design's buttons do, and tells
// assistive technology that rectangle as its place: Qt's take them, and report themselves, only
// over their indicator and caption, which can end short of the button.
class ParDeOpciones : public QObject {
    Q_OBJECT
public:
    ParDeOpciones(QRadioButton* primera, QRadioButton* segunda, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ParadaDeTabEnLaMarcada();

    QRadioButton* primera_;
    QRadioButton* segunda_;
};

// The selected entry of a list, or none.
QListWidgetItem* ElementoSeleccionado(const QListWidget* lista);

// A single-line field: selects its whole text when it gets the focus from the keyboard or from the
// program (not from a click), holds any length, and never holds a line break: of a pasted or dropped
// text only the first line is kept. Lone surrogates never get in.
// A trip to the menus, a modal box or another window leaves the selection and the caret as they were.
class CampoTexto : public QLineEdit {
    Q_OBJECT
public:
    explicit CampoTexto(QWidget* parent = nullptr);

    // The editing steps. Each edit is one step of the field's own undo.
    // Removes the one character before the start of the selection (none at the start) and gives
    // where the caret then stands.
    qsizetype BorrarAntesDelCursor();
    void BorrarTodo();
    // Puts the whole text on the system clipboard; an empty text leaves the clipboard as it was.
    void Copiar() const;
    // The focus into the field, then the caret at `posicion` with nothing selected.
    void EnfocarConCursor(qsizetype posicion);
    // The start of the selection, or the caret when nothing is selected.
    qsizetype InicioDeSeleccion() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// The multi-line field of the composer: wraps at its width, keeps a vertical scroll bar, and leaves
// Return and Tab to the window (Return does nothing, Tab moves the focus). Pasted line breaks stay
// line breaks, one character each.
class MemoTexto : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MemoTexto(QWidget* parent = nullptr);

    // The text as the user sees it, every line break as "\n" and every other character untouched.
    QString Texto() const;

    // The editing steps, as in CampoTexto; Ctrl+Z gives each edit back with the caret after it.
    qsizetype BorrarAntesDelCursor();
    void BorrarTodo();
    void Copiar() const;
    // The caret at `posicion` with nothing selected, then the focus into the field.
    void EnfocarConCursor(qsizetype posicion);
    qsizetype InicioDeSeleccion() const;
    // The offset after the last character.
    qsizetype Fin() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
};

// A palette list: reports every pick, that is every click on an entry (the selected one too) and
// every key that selects an entry other than the one selected before. Taking the focus is no pick.
class ListaPaleta : public QListWidget {
    Q_OBJECT
public:
    explicit ListaPaleta(QWidget* parent = nullptr);

signals:
    void Elegida();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int filaAlPulsar_ = -1;
};
