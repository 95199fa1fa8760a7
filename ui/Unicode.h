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

// The same text with every lone surrogate replaced by U+FFFD; unchanged when it is well formed.
QString SinSustitutosSueltos(QString texto);
