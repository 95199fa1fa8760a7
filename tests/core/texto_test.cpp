// "Retroceder" on a text: which character goes, where the caret ends up, and that a character is
// never split, whatever plane it comes from.

#include "Texto.h"

#include "Fila.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>

namespace {

using orlaveta::BorrarAntesDelCursor;
using orlaveta::EsTextoValido;
using orlaveta::Texto;

struct CasoBorrar : orlaveta::pruebas::Fila {
    Texto texto;
    std::size_t cursor;
    Texto textoEsperado;
    std::size_t cursorEsperado;
};

class BorrarAntesDelCursorTest : public testing::TestWithParam<CasoBorrar> { };

TEST_P(BorrarAntesDelCursorTest, QuitaElCaracterAnteriorYRetrocede)
{
    const CasoBorrar& caso = GetParam();
    const orlaveta::TextoConCursor resultado = BorrarAntesDelCursor(caso.texto, caso.cursor);
    EXPECT_EQ(resultado.texto, caso.textoEsperado);
    EXPECT_EQ(resultado.cursor, caso.cursorEsperado);
    EXPECT_TRUE(EsTextoValido(resultado.texto));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Casos, BorrarAntesDelCursorTest, testing::Values(
    CasoBorrar{"AlPrincipioNoCambia",        U"abc",            0,  U"abc",          0},
    CasoBorrar{"TextoVacio",                 U"",               0,  U"",             0},
    CasoBorrar{"TextoVacioCursorFuera",      U"",               5,  U"",             0},
    CasoBorrar{"TrasElPrimero",              U"abc",            1,  U"bc",           0},
    CasoBorrar{"EnMedio",                    U"abcd",           2,  U"acd",          1},
    CasoBorrar{"AlFinal",                    U"abc",            3,  U"ab",           2},
    CasoBorrar{"CursorMasAlladelFinal",      U"abc",            10, U"ab",           2},
    CasoBorrar{"GlifoDeLaTabla",             U"þèÞè",           2,  U"þÞè",          1},
    CasoBorrar{"EmojiEnteroEnMedio",         U"a\U0001F600b",   2,  U"ab",           1},
    CasoBorrar{"EmojiEnteroSolo",            U"\U0001F600",     1,  U"",             0},
    CasoBorrar{"TrasEmojiQuitaElSiguiente",  U"\U0001F600xy",   2,  U"\U0001F600y",  1},
    CasoBorrar{"CJK",                        U"中文字",          2,  U"中字",          1},
    CasoBorrar{"MarcaCombinanteEsUnCaracter", U"e\u0301z",      2,  U"ez",           1},
    CasoBorrar{"SaltoDeLinea",               U"ab\ncd",         3,  U"abcd",         2}),
    testing::PrintToStringParamName());
// clang-format on

struct CasoValido : orlaveta::pruebas::Fila {
    Texto texto;
    bool valido;
};

class EsTextoValidoTest : public testing::TestWithParam<CasoValido> { };

TEST_P(EsTextoValidoTest, SoloValoresEscalares)
{
    EXPECT_EQ(EsTextoValido(GetParam().texto), GetParam().valido);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Casos, EsTextoValidoTest, testing::Values(
    CasoValido{"Vacio",              U"",                             true},
    CasoValido{"Latino",             U"¨°ó.Ø þèÞè Ø.ó°¨",             true},
    CasoValido{"FueraDelPlanoBasico", U"\U0001F600\U0010FFFF",         true},
    CasoValido{"SustitutoAlto",      Texto{U'a', char32_t{0xD800}},   false},
    CasoValido{"SustitutoBajo",      Texto{char32_t{0xDFFF}, U'a'},   false},
    CasoValido{"PorEncimaDeUnicode", Texto{char32_t{0x110000}},       false}),
    testing::PrintToStringParamName());
// clang-format on

} // namespace
