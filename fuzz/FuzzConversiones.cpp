// Both glyph style conversions on arbitrary text.

#include "Entrada.h"

#include "Adornos.h"
#include "Texto.h"

#include <algorithm>
#include <vector>

using namespace orlaveta;

namespace {

// The conversion as its algorithm is stated, pair after pair on the character as it stands; the
// library uses a precomputed map instead, and both must agree on every character.
SIN_COBERTURA char32_t ConvertirPasoAPaso(char32_t c, const TablaLetras& desde, const TablaLetras& hacia)
{
    for (std::size_t j = 0; j < NumeroDeLetras; ++j) {
        if (c == desde[j])
            c = hacia[j];
    }
    return c;
}

SIN_COBERTURA bool EnAlgunaTabla(char32_t c)
{
    return std::find(LetrasTipo1().begin(), LetrasTipo1().end(), c) != LetrasTipo1().end()
        || std::find(LetrasTipo2().begin(), LetrasTipo2().end(), c) != LetrasTipo2().end();
}

struct Esperado {
    char32_t tipo2;
    char32_t tipo1;
    bool enAlgunaTabla;
};

SIN_COBERTURA Esperado Calcular(char32_t c)
{
    return {ConvertirPasoAPaso(c, LetrasTipo1(), LetrasTipo2()), ConvertirPasoAPaso(c, LetrasTipo2(), LetrasTipo1()),
            EnAlgunaTabla(c)};
}

// The step-by-step results for the whole Basic Multilingual Plane are worked out once, not for
// every character of every input; characters above it are worked out as they come.
SIN_COBERTURA Esperado Buscar(char32_t c)
{
    static const std::vector<Esperado> plano = [] {
        std::vector<Esperado> tabla(0x10000);
        for (char32_t c = 0; c < tabla.size(); ++c)
            tabla[c] = Calcular(c);
        return tabla;
    }();
    return c < plano.size() ? plano[c] : Calcular(c);
}

SIN_COBERTURA void ComprobarCaracterACaracter(VistaTexto texto, VistaTexto tipo2, VistaTexto tipo1)
{
    for (std::size_t p = 0; p < texto.size(); ++p) {
        const Esperado esperado = Buscar(texto[p]);
        EXIGIR(tipo2[p] == esperado.tipo2);
        EXIGIR(tipo1[p] == esperado.tipo1);
        if (!esperado.enAlgunaTabla)
            EXIGIR(tipo2[p] == texto[p] && tipo1[p] == texto[p]);
    }
}

// The two conversions are not inverses: "F" goes to the glyph "ƒ", which comes back as "f".
bool VueltaDeLaFEsMinuscula()
{
    return ConvertirATipo1(ConvertirATipo2(U"F")) == U"f" && ConvertirATipo1(U"F") == U"F";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano)
{
    static const bool asimetria = VueltaDeLaFEsMinuscula();
    EXIGIR(asimetria);

    fuzz::Entrada entrada(datos, tamano);
    const std::size_t corte = entrada.Doble();
    const Texto texto = entrada.RestoComoUtf8();
    EXIGIR(EsTextoValido(texto));

    const Texto tipo2 = ConvertirATipo2(texto);
    const Texto tipo1 = ConvertirATipo1(texto);

    for (const Texto* resultado : {&tipo2, &tipo1}) {
        EXIGIR(resultado->size() == texto.size());
        EXIGIR(EsTextoValido(*resultado));
    }
    ComprobarCaracterACaracter(texto, tipo2, tipo1);

    EXIGIR(ConvertirATipo2(tipo2) == tipo2);
    EXIGIR(ConvertirATipo1(tipo1) == tipo1);
    EXIGIR(ConvertirATipo2(tipo1) == tipo2);

    // Each character on its own: converting two halves gives the halves of the converted whole.
    const std::size_t mitad = corte % (texto.size() + 1);
    const VistaTexto vista(texto);
    EXIGIR(ConvertirATipo2(vista.substr(0, mitad)) + ConvertirATipo2(vista.substr(mitad)) == tipo2);
    EXIGIR(ConvertirATipo1(vista.substr(0, mitad)) + ConvertirATipo1(vista.substr(mitad)) == tipo1);
    return 0;
}
