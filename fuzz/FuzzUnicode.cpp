// Where Qt's UTF-16 meets the program's text: arbitrary UTF-16, lone surrogates included, as the
// clipboard or an input method may hand it over; and "Retroceder" on UTF-16 against the rule on
// whole characters.

#include "Entrada.h"

#include "Texto.h"
#include "Unicode.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>

using namespace orlaveta;

namespace {

bool PartePar(QStringView texto, qsizetype unidades)
{
    return unidades > 0 && unidades < texto.size() && texto[unidades - 1].isHighSurrogate()
        && texto[unidades].isLowSurrogate();
}

// Qt's own decoding, which also turns every lone surrogate into U+FFFD, is the reference.
Texto SegunQt(QStringView texto)
{
    const QList<uint> ucs4 = texto.toUcs4();
    return Texto(ucs4.begin(), ucs4.end());
}

void ComprobarDesplazamiento(QStringView texto, qsizetype unidades)
{
    const std::size_t caracteres = CaracteresHasta(texto, unidades);
    const qsizetype hasta = std::clamp<qsizetype>(unidades, 0, texto.size());
    EXIGIR(caracteres == SegunQt(texto.first(hasta)).size() - (PartePar(texto, hasta) ? 1 : 0));
    // Back to units: the same offset, or the start of the pair it fell inside.
    EXIGIR(UnidadesHasta(texto, caracteres) == hasta - (PartePar(texto, hasta) ? 1 : 0));
}

// "Retroceder" on the units as the rule on whole characters has it: the same character goes and
// the caret lands on the same character. Only on well-formed text, which is all the fields hold.
void ComprobarRetroceder(const QString& texto, qsizetype unidades)
{
    const TramoDeTexto tramo = TramoARetroceder(texto, unidades);
    const std::size_t caracteres = CaracteresHasta(texto, unidades);
    const TextoConCursor regla = BorrarAntesDelCursor(ATexto(texto), caracteres);
    EXIGIR(tramo.hasta == UnidadesHasta(texto, caracteres));
    EXIGIR(tramo.desde == UnidadesHasta(texto, regla.cursor));
    EXIGIR(ATexto(QString(texto).remove(tramo.desde, tramo.hasta - tramo.desde)) == regla.texto);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano)
{
    fuzz::Entrada entrada(datos, tamano);
    const auto unidades = static_cast<qsizetype>(static_cast<std::int16_t>(entrada.Doble()));
    const std::size_t caracteres = entrada.Doble();
    QString texto(static_cast<qsizetype>(entrada.Tamano() / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < texto.size(); ++i)
        texto[i] = QChar(static_cast<char16_t>(entrada.Datos()[2 * i] | entrada.Datos()[2 * i + 1] << 8));

    const Texto enteros = ATexto(texto);
    EXIGIR(EsTextoValido(enteros));
    EXIGIR(enteros == SegunQt(texto));

    const QString reparado = SinSustitutosSueltos(texto);
    EXIGIR(reparado.size() == texto.size());
    EXIGIR(reparado.isValidUtf16());
    EXIGIR(reparado == AQString(enteros));
    EXIGIR(ATexto(reparado) == enteros);
    EXIGIR(SinSustitutosSueltos(reparado) == reparado);
    if (texto.isValidUtf16()) {
        EXIGIR(reparado == texto);
        // Nothing to mend, so nothing copied either.
        EXIGIR(reparado.constData() == texto.constData());
    }

    // Whole characters survive the way back; a lone surrogate only as U+FFFD.
    EXIGIR(ATexto(AQString(enteros)) == enteros);

    // Offsets: small texts at every unit, long ones at the offset the input chose and at both ends.
    if (texto.size() <= 64) {
        for (qsizetype u = -1; u <= texto.size() + 1; ++u)
            ComprobarDesplazamiento(texto, u);
    } else {
        ComprobarDesplazamiento(texto, unidades);
        ComprobarDesplazamiento(texto, 0);
        ComprobarDesplazamiento(texto, texto.size());
    }
    if (reparado.size() <= 64) {
        for (qsizetype u = -1; u <= reparado.size() + 1; ++u)
            ComprobarRetroceder(reparado, u);
    } else {
        ComprobarRetroceder(reparado, unidades);
        ComprobarRetroceder(reparado, reparado.size());
    }
    EXIGIR(CaracteresHasta(texto, texto.size()) == enteros.size());
    const std::size_t k = std::min(caracteres, enteros.size() + 1);
    EXIGIR(UnidadesHasta(texto, k) == AQString(VistaTexto(enteros).substr(0, k)).size());
    return 0;
}
