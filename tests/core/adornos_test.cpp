// The ornament pairs and the two glyph styles: the worked results a user sees, the full character
// maps of both conversions written out on their own, and the shape of the tables.

#include "Adornos.h"

#include "Fila.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using orlaveta::AdornosDer;
using orlaveta::AdornosIzq;
using orlaveta::ComponerNick;
using orlaveta::ConvertirATipo1;
using orlaveta::ConvertirATipo2;
using orlaveta::LetrasTipo1;
using orlaveta::LetrasTipo2;
using orlaveta::Texto;

// Results of whole operations ------------------------------------------------------------------

struct Ejemplo : orlaveta::pruebas::Fila {
    Texto (*calcular)();
    Texto esperado;
};

class EjemploTest : public testing::TestWithParam<Ejemplo> { };

TEST_P(EjemploTest, DaElResultadoEsperado)
{
    EXPECT_EQ(GetParam().calcular(), GetParam().esperado);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ejemplos, EjemploTest, testing::Values(
    Ejemplo{"Componer3Pepe",
            [] { return ComponerNick(3, U"Pepe"); },
            U"¨°o.O Pepe O.o°¨"},
    Ejemplo{"Componer3PepeTipo2",
            [] { return ConvertirATipo2(ComponerNick(3, U"Pepe")); },
            U"¨°ó.Ø þèÞè Ø.ó°¨"},
    Ejemplo{"Componer3PepeTipo2YVuelta",
            [] { return ConvertirATipo1(ConvertirATipo2(ComponerNick(3, U"Pepe"))); },
            U"¨°o.O Pepe O.o°¨"},
    // The last character of the text is converted like any other.
    Ejemplo{"Par8AbTipo2",
            [] { return ConvertirATipo2(ComponerNick(8, U"ab")); },
            U"Øº°‘¨ âb ¨‘°ºØ"},
    Ejemplo{"Par45AbTipo2AcabaEnO",
            [] { return ConvertirATipo2(ComponerNick(45, U"ab")); },
            U"óºº'ººóº*ºó âb óºº'ººóº*ºó"},
    // The ornaments are converted too.
    Ejemplo{"Par25IzqTipo2",
            [] { return ConvertirATipo2(AdornosIzq()[25]); },
            U"•°¤*(¯`°(ƒ)("},
    Ejemplo{"Par25DerTipo2",
            [] { return ConvertirATipo2(AdornosDer()[25]); },
            U")(ƒ)°´¯)*¤°•"},
    Ejemplo{"Par24Tipo2",
            [] { return ConvertirATipo2(ComponerNick(24, U"")); },
            U"°£||£°  °£||£°"},
    // The "º" of the ornament comes back as "0".
    Ejemplo{"Par4XyIdaYVuelta",
            [] { return ConvertirATipo1(ConvertirATipo2(ComponerNick(4, U"xy"))); },
            U"<0))))><.·´¯`·. xy .·´¯`·.><((((0>"},
    // "F" and "X" come back lower-case; glyphs typed in the nick become plain too.
    Ejemplo{"FYXVuelvenEnMinuscula",
            [] { return ConvertirATipo1(ConvertirATipo2(U"FfXx")); },
            U"ffxx"},
    Ejemplo{"GlifosDelNickATipo1",
            [] { return ConvertirATipo1(U"º×²£ñ"); },
            U"0x2ln"},
    Ejemplo{"VacioATipo2",
            [] { return ConvertirATipo2(U""); },
            U""},
    Ejemplo{"VacioATipo1",
            [] { return ConvertirATipo1(U""); },
            U""},
    Ejemplo{"SinLetrasDelMapaTipo2",
            [] { return ConvertirATipo2(U"·!¦[·"); },
            U"·!¦[·"},
    // The nick goes in exactly as typed: not trimmed, nothing squeezed.
    Ejemplo{"NickConEspacios",
            [] { return ComponerNick(0, U"  a  b "); },
            U"×÷·.·´¯`·)»   a  b  «(·´¯`·.·÷×"},
    Ejemplo{"NickVacio",
            [] { return ComponerNick(49, U""); },
            U"**´¯`**´¯`**  **´¯`**´¯`**"},
    Ejemplo{"NickConEmojiYCJKTipo2",
            [] { return ConvertirATipo2(ComponerNick(3, U"\U0001F600pe中e\u0301")); },
            U"¨°ó.Ø \U0001F600Þè中è\u0301 Ø.ó°¨"}),
    testing::PrintToStringParamName());
// clang-format on

// The complete character maps ------------------------------------------------------------------

using MapaCaracteres = std::map<char32_t, char32_t>;

// What each conversion does to a single character; every character not listed stays as it is.
// clang-format off
const MapaCaracteres MapaTipo2 = {
    {U'0', U'º'}, {U'1', U'¹'}, {U'2', U'²'}, {U'3', U'³'},
    {U'A', U'Â'}, {U'B', U'ß'}, {U'C', U'Ç'}, {U'D', U'Ð'}, {U'E', U'€'}, {U'F', U'ƒ'}, {U'I', U'Í'},
    {U'L', U'¦'}, {U'N', U'Ñ'}, {U'O', U'Ø'}, {U'P', U'þ'}, {U'S', U'§'}, {U'U', U'Û'}, {U'X', U'×'},
    {U'Y', U'¥'},
    {U'a', U'â'}, {U'c', U'©'}, {U'e', U'è'}, {U'f', U'ƒ'}, {U'i', U'ï'}, {U'l', U'£'}, {U'n', U'ñ'},
    {U'o', U'ó'}, {U'p', U'Þ'}, {U's', U'š'}, {U't', U'†'}, {U'u', U'û'}, {U'x', U'×'}, {U'y', U'ÿ'},
};
const MapaCaracteres MapaTipo1 = {
    {U'€', U'E'}, {U'ƒ', U'f'}, {U'†', U't'}, {U'š', U's'}, {U'£', U'l'}, {U'¥', U'Y'}, {U'¦', U'L'},
    {U'§', U'S'}, {U'©', U'c'}, {U'²', U'2'}, {U'³', U'3'}, {U'¹', U'1'}, {U'º', U'0'}, {U'Â', U'A'},
    {U'Ç', U'C'}, {U'Í', U'I'}, {U'Ð', U'D'}, {U'Ñ', U'N'}, {U'×', U'x'}, {U'Ø', U'O'}, {U'Û', U'U'},
    {U'Þ', U'p'}, {U'ß', U'B'}, {U'â', U'a'}, {U'è', U'e'}, {U'ï', U'i'}, {U'ñ', U'n'}, {U'ó', U'o'},
    {U'û', U'u'}, {U'þ', U'P'}, {U'ÿ', U'y'},
};
// clang-format on

// Every character of Latin-1, Latin Extended, the combining marks, general punctuation (where the
// Windows-1252 extras live), and a sample from farther out: CJK, emoji beyond the BMP, joiners and
// selectors, the replacement character and the last code point.
Texto CaracteresDePrueba()
{
    Texto texto;
    for (char32_t c = 1; c <= 0x36F; ++c)
        texto.push_back(c);
    for (char32_t c = 0x2000; c <= 0x2122; ++c)
        texto.push_back(c);
    texto += U"中文字한글カナ\u200D\uFE0F\uFFFD\U0001F600\U0001F44D\U0001F3FD\U0001F1EA\U0001F1F8\U00020000\U0010FFFF";
    return texto;
}

struct Conversion : orlaveta::pruebas::Fila {
    Texto (*convertir)(orlaveta::VistaTexto);
    const MapaCaracteres* mapa;
};

class MapaTest : public testing::TestWithParam<Conversion> { };

TEST_P(MapaTest, CadaCaracterListadoCambiaComoDiceElMapa)
{
    for (const auto& [desde, hacia] : *GetParam().mapa) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(desde));
        EXPECT_EQ(GetParam().convertir(Texto(1, desde)), Texto(1, hacia));
    }
}

TEST_P(MapaTest, CadaCaracterNoListadoQuedaIgual)
{
    for (const char32_t c : CaracteresDePrueba()) {
        if (GetParam().mapa->count(c) != 0)
            continue;
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c));
        EXPECT_EQ(GetParam().convertir(Texto(1, c)), Texto(1, c));
    }
}

// Converting a whole text is converting each character on its own: no neighbour changes the result,
// and the length stays.
TEST_P(MapaTest, UnTextoEnteroSeConvierteCaracterACaracter)
{
    const Texto texto = CaracteresDePrueba() + U"PepeFXxy\U0001F600e\u0301";
    Texto esperado;
    for (const char32_t c : texto) {
        const auto encontrado = GetParam().mapa->find(c);
        esperado.push_back(encontrado == GetParam().mapa->end() ? c : encontrado->second);
    }
    const Texto convertido = GetParam().convertir(texto);
    EXPECT_EQ(convertido.size(), texto.size());
    EXPECT_EQ(convertido, esperado);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Conversiones, MapaTest, testing::Values(
    Conversion{"Tipo2", ConvertirATipo2, &MapaTipo2},
    Conversion{"Tipo1", ConvertirATipo1, &MapaTipo1}),
    testing::PrintToStringParamName());
// clang-format on

// The shape of the tables ----------------------------------------------------------------------

// The right ornament as the mirror image of the left: reversed, each bracket, guillemet and accent
// turned to face the other way.
Texto Espejo(Texto texto)
{
    std::reverse(texto.begin(), texto.end());
    const Texto izquierdos = U"([{<«‹´";
    const Texto derechos = U")]}>»›`";
    for (char32_t& c : texto) {
        if (const auto i = izquierdos.find(c); i != Texto::npos)
            c = derechos[i];
        else if (const auto d = derechos.find(c); d != Texto::npos)
            c = izquierdos[d];
    }
    return texto;
}

const std::set<std::size_t> ParesSimetricos = {6, 7, 9, 13, 15, 21, 23, 24, 29, 30, 31, 34, 35, 39, 44, 45, 48, 49};
const std::set<std::size_t> ParesSinEspejo = {12, 46};

TEST(TablaAdornos, CincuentaParesSinEntradasVacias)
{
    ASSERT_EQ(AdornosIzq().size(), 50u);
    ASSERT_EQ(AdornosDer().size(), 50u);
    for (std::size_t i = 0; i < 50; ++i) {
        EXPECT_FALSE(AdornosIzq()[i].empty()) << i;
        EXPECT_FALSE(AdornosDer()[i].empty()) << i;
    }
}

TEST(TablaAdornos, SoloLosPares29Y35SonIguales)
{
    for (std::size_t i = 0; i < 50; ++i) {
        for (std::size_t j = i + 1; j < 50; ++j) {
            const bool iguales = AdornosIzq()[i] == AdornosIzq()[j] && AdornosDer()[i] == AdornosDer()[j];
            EXPECT_EQ(iguales, i == 29 && j == 35) << "pairs " << i << " and " << j;
        }
    }
    EXPECT_EQ(AdornosIzq()[29], U"+*¨^¨*+");
}

class ParTest : public testing::TestWithParam<std::size_t> { };

TEST_P(ParTest, SigueSuRegla)
{
    const std::size_t i = GetParam();
    const Texto& izq = AdornosIzq()[i];
    const Texto& der = AdornosDer()[i];
    if (ParesSimetricos.count(i) != 0) {
        EXPECT_EQ(der, izq) << "one text on both sides";
    } else if (ParesSinEspejo.count(i) != 0) {
        EXPECT_NE(der, izq);
        EXPECT_NE(der, Espejo(izq)) << "this pair is not a mirror image";
    } else {
        EXPECT_NE(der, izq);
        EXPECT_EQ(der, Espejo(izq)) << "the right ornament mirrors the left one";
    }
}

INSTANTIATE_TEST_SUITE_P(Pares, ParTest, testing::Range<std::size_t>(0, 50));

TEST(TablaLetras, Tipo1NoRepiteNingunCaracter)
{
    const std::set<char32_t> distintos(LetrasTipo1().begin(), LetrasTipo1().end());
    EXPECT_EQ(distintos.size(), 64u);
}

TEST(TablaLetras, Tipo2RepiteSoloDondeCorresponde)
{
    // Each glyph that stands for two plain characters, with the indices where it occurs.
    const std::map<char32_t, std::vector<std::size_t>> repetidos
        = {{U'ƒ', {20, 21}}, {U'ñ', {36, 38}}, {U'Ñ', {37, 39}}, {U'×', {58, 59}}};
    std::map<char32_t, std::vector<std::size_t>> posiciones;
    for (std::size_t j = 0; j < LetrasTipo2().size(); ++j)
        posiciones[LetrasTipo2()[j]].push_back(j);
    std::map<char32_t, std::vector<std::size_t>> encontrados;
    for (const auto& [glifo, indices] : posiciones) {
        if (indices.size() > 1)
            encontrados.emplace(glifo, indices);
    }
    EXPECT_EQ(encontrados, repetidos);
}

} // namespace
