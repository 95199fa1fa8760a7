/*
 * Walks UTF-16 text one whole character at a time, to convert it, count it, find what a backspace
 * removes or mend it. The functions that read UTF-16 share one test for a surrogate pair, so they
 * agree on where characters begin: a pair is one character, a lone surrogate is one by itself.
 * Nothing is kept between calls.
 */
#include "Unicode.h"

#include <algorithm>

namespace {

// Needs 0 <= i < size; a high surrogate in the last unit starts no pair.
bool EmpiezaPar(QStringView texto, qsizetype i)
{
    return texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate();
}

} // namespace

orlaveta::Texto ATexto(QStringView texto)
{
    orlaveta::Texto resultado;
    resultado.reserve(static_cast<std::size_t>(texto.size()));
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (EmpiezaPar(texto, i)) {
            resultado.push_back(QChar::surrogateToUcs4(texto[i], texto[i + 1]));
            ++i;
        } else if (texto[i].isSurrogate()) {
            resultado.push_back(QChar::ReplacementCharacter);
        } else {
            resultado.push_back(texto[i].unicode());
        }
    }
    return resultado;
}

QString AQString(orlaveta::VistaTexto texto)
{
    // Not QString::fromUcs4: it takes a leading U+FEFF for a byte order mark and drops it, and a
    // text may well begin with that character.
    qsizetype unidades = 0;
    for (const char32_t c : texto)
        unidades += orlaveta::EsCaracterValido(c) && QChar::requiresSurrogates(c) ? 2 : 1;
    // The buffer starts uninitialized, so the loop below must write exactly the units counted
    // above, by the same tests.
    QString resultado(unidades, Qt::Uninitialized);
    QChar* destino = resultado.data();
    for (const char32_t c : texto) {
        if (!orlaveta::EsCaracterValido(c)) {
            *destino++ = QChar::ReplacementCharacter;
        } else if (QChar::requiresSurrogates(c)) {
            *destino++ = QChar(QChar::highSurrogate(c));
            *destino++ = QChar(QChar::lowSurrogate(c));
        } else {
            *destino++ = QChar(static_cast<char16_t>(c));
        }
    }
    return resultado;
}

std::size_t CaracteresHasta(QStringView texto, qsizetype unidades)
{
    std::size_t caracteres = 0;
    for (qsizetype i = 0; i < unidades && i < texto.size(); ++i) {
        if (EmpiezaPar(texto, i)) {
            // With a pair at 0 and unidades 1, 2 > 1 stops the count at 0.
            if (i + 2 > unidades)
                break;
            ++i;
        }
        ++caracteres;
    }
    return caracteres;
}

qsizetype UnidadesHasta(QStringView texto, std::size_t caracteres)
{
    qsizetype i = 0;
    // A count beyond the text's end gives its size.
    for (; caracteres > 0 && i < texto.size(); --caracteres)
        i += EmpiezaPar(texto, i) ? 2 : 1;
    return i;
}

TramoDeTexto TramoARetroceder(QStringView texto, qsizetype cursor)
{
    qsizetype hasta = std::clamp<qsizetype>(cursor, 0, texto.size());
    // For "a" plus a pair, cursor 2 falls between the halves and becomes 1, giving [0, 1); cursor
    // 3 gives [1, 3).
    if (hasta > 0 && hasta < texto.size() && EmpiezaPar(texto, hasta - 1))
        --hasta;
    if (hasta == 0)
        return {};
    const qsizetype desde = hasta >= 2 && EmpiezaPar(texto, hasta - 2) ? hasta - 2 : hasta - 1;
    return {desde, hasta};
}

QString SinSustitutosSueltos(QString texto)
{
    // Read through a view first: writing through QString::operator[] would copy a shared text even
    // when nothing needs mending.
    qsizetype i = 0;
    for (const QStringView vista(texto); i < vista.size(); ++i) {
        if (EmpiezaPar(vista, i))
            ++i;
        else if (vista[i].isSurrogate())
            break;
    }
    // Resumes at the first lone surrogate; in well-formed text i is already the size, so nothing
    // is written.
    for (; i < texto.size(); ++i) {
        if (EmpiezaPar(texto, i))
            ++i;
        else if (texto[i].isSurrogate())
            texto[i] = QChar::ReplacementCharacter;
    }
    return texto;
}
