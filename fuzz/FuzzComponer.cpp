// The decorated nick for any pair index and any nick.

#include "Entrada.h"

#include "Adornos.h"
#include "Texto.h"

#include <stdexcept>

using namespace orlaveta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano)
{
    fuzz::Entrada entrada(datos, tamano);
    // One index in five is past the last pair, which must be refused.
    const std::size_t adorno = entrada.Byte() % 64;
    const Texto nick = entrada.RestoComoUtf8();

    if (adorno >= NumeroDeAdornos) {
        bool rechazado = false;
        try {
            ComponerNick(adorno, nick);
        } catch (const std::out_of_range&) {
            rechazado = true;
        }
        EXIGIR(rechazado);
        return 0;
    }

    const Texto& izq = AdornosIzq()[adorno];
    const Texto& der = AdornosDer()[adorno];
    const Texto adornado = ComponerNick(adorno, nick);
    EXIGIR(EsTextoValido(adornado));
    EXIGIR(adornado.size() == izq.size() + 1 + nick.size() + 1 + der.size());
    EXIGIR(adornado == izq + U' ' + nick + U' ' + der);

    // What the quick preview then shows in either style keeps every position of the nick.
    for (const Texto& estilo : {ConvertirATipo2(adornado), ConvertirATipo1(adornado)}) {
        EXIGIR(estilo.size() == adornado.size());
        EXIGIR(EsTextoValido(estilo));
    }
    return 0;
}
