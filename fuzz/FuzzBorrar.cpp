// "Retroceder" at any caret, inside, at either end of or past the text.

#include "Entrada.h"

#include "Texto.h"

#include <algorithm>
#include <limits>

using namespace orlaveta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano)
{
    fuzz::Entrada entrada(datos, tamano);
    const std::uint16_t crudo = entrada.Doble();
    // The largest value stands for a caret as far past the end as a caret can be.
    const std::size_t cursor = crudo == 0xFFFF ? std::numeric_limits<std::size_t>::max() : crudo;
    const Texto texto = entrada.RestoComoUtf8();

    const TextoConCursor despues = BorrarAntesDelCursor(texto, cursor);
    EXIGIR(EsTextoValido(despues.texto));

    const std::size_t efectivo = std::min(cursor, texto.size());
    if (efectivo == 0) {
        EXIGIR(despues.cursor == 0);
        EXIGIR(despues.texto == texto);
        return 0;
    }
    EXIGIR(despues.cursor == efectivo - 1);
    EXIGIR(despues.texto.size() == texto.size() - 1);
    // Exactly the character before the caret is gone; what stood on either side is untouched.
    EXIGIR(VistaTexto(despues.texto).substr(0, efectivo - 1) == VistaTexto(texto).substr(0, efectivo - 1));
    EXIGIR(VistaTexto(despues.texto).substr(efectivo - 1) == VistaTexto(texto).substr(efectivo));
    return 0;
}
