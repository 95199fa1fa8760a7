// The four palettes of the composer: their sizes, the entries that occur twice, the alphabetical runs
// of the letter palette, and entries of several characters kept whole.

#include "Paletas.h"

#include "Fila.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

namespace {

using orlaveta::Paleta;
using orlaveta::PaletaAdornos;
using orlaveta::PaletaEmoticonos;
using orlaveta::PaletaLetras;
using orlaveta::PaletaSimbolos;
using orlaveta::Texto;

struct Tamano : orlaveta::pruebas::Fila {
    const Paleta& (*paleta)();
    std::size_t entradas;
};

class TamanoTest : public testing::TestWithParam<Tamano> { };

TEST_P(TamanoTest, TieneSusEntradasYNingunaVacia)
{
    const Paleta& paleta = GetParam().paleta();
    EXPECT_EQ(paleta.size(), GetParam().entradas);
    for (std::size_t i = 0; i < paleta.size(); ++i)
        EXPECT_FALSE(paleta[i].empty()) << "entry " << i;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Paletas, TamanoTest, testing::Values(
    Tamano{"Letras",     PaletaLetras,     128},
    Tamano{"Simbolos",   PaletaSimbolos,   29},
    Tamano{"Emoticonos", PaletaEmoticonos, 35},
    Tamano{"Adornos",    PaletaAdornos,    85}),
    testing::PrintToStringParamName());
// clang-format on

// An entry of a palette, as the composer inserts it: every character, whole.
struct Entrada : orlaveta::pruebas::Fila {
    const Paleta& (*paleta)();
    std::size_t indice;
    Texto texto;
};

class EntradaTest : public testing::TestWithParam<Entrada> { };

TEST_P(EntradaTest, EsElTextoEntero)
{
    const Paleta& paleta = GetParam().paleta();
    ASSERT_LT(GetParam().indice, paleta.size());
    EXPECT_EQ(paleta[GetParam().indice], GetParam().texto);
}

// The entries that occur twice in one palette, each occurrence checked, and entries of several
// characters (a backslash is the character itself, "''" is two apostrophes).
// clang-format off
INSTANTIATE_TEST_SUITE_P(Repetidas, EntradaTest, testing::Values(
    Entrada{"Letras1",      PaletaLetras,     1,  U"ð"},
    Entrada{"Letras23",     PaletaLetras,     23, U"ð"},
    Entrada{"Adornos53",    PaletaAdornos,    53, U"+*¨^¨*+"},
    Entrada{"Adornos61",    PaletaAdornos,    61, U"+*¨^¨*+"},
    Entrada{"Emoticonos11", PaletaEmoticonos, 11, U":\\"},
    Entrada{"Emoticonos12", PaletaEmoticonos, 12, U":\\"}),
    testing::PrintToStringParamName());

INSTANTIATE_TEST_SUITE_P(VariosCaracteres, EntradaTest, testing::Values(
    Entrada{"Letras14",     PaletaLetras,     14,  U"(3"},
    Entrada{"Letras48",     PaletaLetras,     48,  U"||"},
    Entrada{"Letras63",     PaletaLetras,     63,  U"|{"},
    Entrada{"Letras64",     PaletaLetras,     64,  U"|<"},
    Entrada{"Letras70",     PaletaLetras,     70,  U"(v)"},
    Entrada{"Letras83",     PaletaLetras,     83,  U"()"},
    Entrada{"Letras100",    PaletaLetras,     100, U"~|~"},
    Entrada{"Letras101",    PaletaLetras,     101, U"¯|¯"},
    Entrada{"Letras109",    PaletaLetras,     109, U"|_|"},
    Entrada{"Emoticonos6",  PaletaEmoticonos, 6,   U":o]"},
    Entrada{"Emoticonos9",  PaletaEmoticonos, 9,   U";\\"},
    Entrada{"Emoticonos15", PaletaEmoticonos, 15,  U":)~"},
    Entrada{"Emoticonos24", PaletaEmoticonos, 24,  U">:\\"},
    Entrada{"Emoticonos34", PaletaEmoticonos, 34,  U"8)~"},
    Entrada{"Adornos8",     PaletaAdornos,    8,   U",.-~*'¨¯¨'*·~-.¸-(_"},
    Entrada{"Adornos78",    PaletaAdornos,    78,  U"oºº''ººoº*ºo"},
    Entrada{"Adornos83",    PaletaAdornos,    83,  U"°¨¨°º\"°¨¨°"},
    Entrada{"Adornos84",    PaletaAdornos,    84,  U"**´¯`**´¯`**"}),
    testing::PrintToStringParamName());
// clang-format on

TEST(PaletaLetras, NingunaOtraEntradaSeRepiteSalvoLasConocidas)
{
    // Besides "ð" (1 and 23), the letter palette repeats "í" (31 and 50), "£" (33 and 67) and "µ" (45
    // and 108): look-alikes that serve two letters.
    const Paleta& paleta = PaletaLetras();
    int repeticiones = 0;
    for (std::size_t i = 0; i < paleta.size(); ++i) {
        for (std::size_t j = i + 1; j < paleta.size(); ++j) {
            if (paleta[i] == paleta[j]) {
                ++repeticiones;
                const bool conocida
                    = (i == 1 && j == 23) || (i == 31 && j == 50) || (i == 33 && j == 67) || (i == 45 && j == 108);
                EXPECT_TRUE(conocida) << "entries " << i << " and " << j << " repeat";
            }
        }
    }
    EXPECT_EQ(repeticiones, 4);
}

// The letter palette runs from "a" to "z": each letter's run starts with the lower-case letter, holds
// its look-alikes (none of them a plain letter) and ends with the capital; the runs follow each other
// with no gap and cover the whole palette.
struct Tramo {
    char letra;
    std::size_t primero;
    std::size_t ultimo;
};

void PrintTo(const Tramo& tramo, std::ostream* os)
{
    *os << tramo.letra;
}

bool EsLetraLatinaSimple(const Texto& texto)
{
    return texto.size() == 1 && ((texto[0] >= U'a' && texto[0] <= U'z') || (texto[0] >= U'A' && texto[0] <= U'Z'));
}

class TramoTest : public testing::TestWithParam<Tramo> { };

TEST_P(TramoTest, DeLaMinusculaALaMayuscula)
{
    const Paleta& paleta = PaletaLetras();
    const Tramo& tramo = GetParam();
    ASSERT_LT(tramo.ultimo, paleta.size());
    const char32_t minuscula = static_cast<char32_t>(tramo.letra);
    const char32_t mayuscula = minuscula - U'a' + U'A';
    EXPECT_EQ(paleta[tramo.primero], Texto(1, minuscula));
    EXPECT_EQ(paleta[tramo.ultimo], Texto(1, mayuscula));
    for (std::size_t i = tramo.primero + 1; i < tramo.ultimo; ++i)
        EXPECT_FALSE(EsLetraLatinaSimple(paleta[i])) << "entry " << i;
}

// clang-format off
const Tramo Tramos[] = {
    {'a', 0, 11},   {'b', 12, 15},  {'c', 16, 21},  {'d', 22, 25},  {'e', 26, 38},  {'f', 39, 41},
    {'g', 42, 43},  {'h', 44, 46},  {'i', 47, 59},  {'j', 60, 61},  {'k', 62, 65},  {'l', 66, 68},
    {'m', 69, 71},  {'n', 72, 75},  {'o', 76, 84},  {'p', 85, 88},  {'q', 89, 91},  {'r', 92, 94},
    {'s', 95, 98},  {'t', 99, 102}, {'u', 103, 114}, {'v', 115, 116}, {'w', 117, 118}, {'x', 119, 121},
    {'y', 122, 125}, {'z', 126, 127},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Letras, TramoTest, testing::ValuesIn(Tramos), testing::PrintToStringParamName());

TEST(PaletaLetras, LosTramosSeSiguenYCubrenTodaLaPaleta)
{
    std::size_t siguiente = 0;
    for (const Tramo& tramo : Tramos) {
        EXPECT_EQ(tramo.primero, siguiente) << tramo.letra;
        siguiente = tramo.ultimo + 1;
    }
    EXPECT_EQ(siguiente, PaletaLetras().size());
    // Read from the palette alone: the plain letters in it are exactly a, A, b, B, ... z, Z in order.
    Texto letras;
    for (const Texto& entrada : PaletaLetras()) {
        if (EsLetraLatinaSimple(entrada))
            letras += entrada;
    }
    Texto alfabeto;
    for (char32_t c = U'a'; c <= U'z'; ++c)
        alfabeto += Texto {c, c - U'a' + U'A'};
    EXPECT_EQ(letras, alfabeto);
}

} // namespace
