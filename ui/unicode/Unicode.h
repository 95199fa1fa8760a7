#pragma once

// Where the toolkit's UTF-16 strings meet the program's text of whole characters.

#include "Texto.h"

#include <QString>
#include <QStringView>

#include <cstddef>

// Unicode character by character; a lone surrogate (broken UTF-16) becomes U+FFFD.
orlaveta::Texto ATexto(QStringView texto);
QString AQString(orlaveta::VistaTexto texto);

// A UTF-16 offset as a number of characters, and back. An offset inside a surrogate pair counts
// the pair as not yet reached.
std::size_t CaracteresHasta(QStringView texto, qsizetype unidades);
qsizetype UnidadesHasta(QStringView texto, std::size_t caracteres);

// What "Retroceder" removes with the caret (or the start of the selection) at the UTF-16 offset
// `cursor`: the units [desde, hasta) of the one character before it, after which the caret stands
// at `desde`; nothing at the start. A caret between the two halves of a character first goes to
// its start. Only the units next to the caret are read, so a long text costs no more than a short
// one; the result is the one orlaveta::BorrarAntesDelCursor gives on the whole characters.
struct TramoDeTexto {
    qsizetype desde = 0;
    qsizetype hasta = 0;
};
TramoDeTexto TramoARetroceder(QStringView texto, qsizetype cursor);

// The same text with every lone surrogate replaced by U+FFFD; unchanged when it is well formed.
QString SinSustitutosSueltos(QString texto);
