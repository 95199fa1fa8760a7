#pragma once

// What a screen reader gets from the windows beyond Qt's own accessibility: the About box's texts,
// the previews' results while the focus is elsewhere, the undo in the nick field, and the palette
// entries' spoken names.

#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

// The box's description becomes its labels' texts, one sentence each, so that a screen reader
// reads them all as the box opens. Readers leave out the short labels of a box unless they
// describe it, and labels related to the box are read as part of it: each label is related.
void DescribirConSusEtiquetas(QWidget* caja, const QList<QLabel*>& etiquetas);

// Tells a screen reader what `control` (a preview) shows now that a button has changed it. Readers
// speak a change only of the focused control, and Orca says nothing either when the focus comes
// back to a field whose text has just changed; but they speak an announcement as it comes, and,
// before Qt had announcements (6.8), any notification that shows. The news is an announcement of
// the control's name and text, or a notification that is never drawn, named as the control, its
// text as description.
void AnunciarCambio(QWidget* control);

// Ctrl+Z and Ctrl+Shift+Z in the field are spoken like any other edit: Qt's undo in a line edit
// changes the text without telling the accessibility layer.
void HablarAlDeshacer(QLineEdit* campo);

// The text an entry is spoken with: its characters one by one, each named character by its
// Spanish name, runs of unnamed ones as they are. Empty when no character of it has a name.
QString TextoHablado(const QString& entrada);

// Gives each entry of the list that has a spoken text that text as its accessible description.
// The entry's name stays its own characters, what a pick inserts: a braille display shows the
// name, and a reader's review spells it. Readers speak the description after the name.
void NombrarEntradas(QListWidget* lista);
