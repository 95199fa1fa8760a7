// "Retroceder" on a text: which character goes, where the caret ends up, and that a character is
// never split, whatever plane it comes from.

#include "Texto.h"

#include "Fila.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string_view>

namespace {

using orlaveta::BorrarAntesDelCursor;
using orlaveta::EsTextoValido;
using orlaveta::SecuenciaUtf8;
using orlaveta::Texto;

// One row of the deletion table: a text and a caret going in, and the text and caret that must
// come out. A new case needs only a new row.
struct CasoBorrar : orlaveta::pruebas::Fila {
    Texto texto;
    // Counts characters, not bytes: in U"a\U0001F600b" the caret after the emoji is 2. It may
    // exceed the text's length; the rows with 5 on an empty text and 10 on "abc" rely on that.
    std::size_t cursor;
    Texto textoEsperado;
    // One less than the caret after it has been limited to the text's length, or 0 if there was
    // nothing to delete: 10 on "abc" counts as 3 and ends as 2.
    std::size_t cursorEsperado;
};

class BorrarAntesDelCursorTest : public testing::TestWithParam<CasoBorrar> { };

// Runs one deletion per row and checks both halves of the result. For "abcd" with the caret at 2,
// the "b" goes, leaving "acd" with the caret at 1, between "a" and "c".
TEST_P(BorrarAntesDelCursorTest, QuitaElCaracterAnteriorYRetrocede)
{
    const CasoBorrar& caso = GetParam();
    const orlaveta::TextoConCursor resultado = BorrarAntesDelCursor(caso.texto, caso.cursor);
    EXPECT_EQ(resultado.texto, caso.textoEsperado);
    EXPECT_EQ(resultado.cursor, caso.cursorEsperado);
    // The input texts hold only scalar values, so a deletion that left half a character behind
    // would show up here.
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
    // The rows expected to fail build their text from numeric char32_t values, because a literal
    // cannot name a surrogate or a value above 0x10FFFF.
    Texto texto;
    bool valido;
};

class EsTextoValidoTest : public testing::TestWithParam<CasoValido> { };

// The rejected rows sit on the edges of the scalar range: 0xD800 and 0xDFFF are the first and last
// surrogates, and 0x110000 is one past the last code point. Each surrogate is paired with an
// ordinary "a", so one bad unit must be enough to reject the text.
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

// The UTF-8 check the clipboard's keeper and the fuzz targets share, against the well-formed
// byte sequences of the Unicode Standard (chapter 3, table 3-7) and their edges.
struct CasoUtf8 : orlaveta::pruebas::Fila {
    // A view carries its own length, which the "Nulo" row needs: built from the plain literal, it
    // would end at the zero byte and be empty.
    std::string_view bytes;
    // Bytes taken by the first character, 1 to 4, or 0 when the bytes do not begin with a
    // well-formed sequence. Bytes after that character do not count: "ab" gives 1.
    std::size_t largo;
    // Compared only when largo is above 0; the rejected rows fill it with 0 as a placeholder.
    char32_t caracter;
};

class SecuenciaUtf8Test : public testing::TestWithParam<CasoUtf8> { };

TEST_P(SecuenciaUtf8Test, LargoYCaracter)
{
    const std::string_view bytes = GetParam().bytes;
    // A marker that no row expects as its decoded character, so the last check can tell a written
    // result from an untouched one.
    char32_t caracter = U'?';
    // The size passed is the limit the check must respect: "\xE2\x82" announces three bytes but
    // offers two, so the answer has to be 0.
    EXPECT_EQ(
        SecuenciaUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), caracter), GetParam().largo);
    // On success the decoded character must have been stored; on rejection the output must still
    // hold the marker, which makes leaving it alone part of the contract.
    EXPECT_EQ(caracter, GetParam().largo > 0 ? GetParam().caracter : U'?');
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Casos, SecuenciaUtf8Test, testing::Values(
    CasoUtf8{"Ascii",                 "A",                    1, U'A'},
    CasoUtf8{"SoloLaPrimera",         "ab",                   1, U'a'},
    CasoUtf8{"Nulo",                  std::string_view("\0", 1), 1, U'\0'},
    CasoUtf8{"DosBytes",              "\xC3\xB1",             2, U'\u00F1'},
    CasoUtf8{"PrimeroDeDos",          "\xC2\x80",             2, U'\u0080'},
    CasoUtf8{"TresBytes",             "\xE2\x82\xAC",         3, U'\u20AC'},
    CasoUtf8{"AntesDeLosSustitutos",  "\xED\x9F\xBF",         3, U'\uD7FF'},
    CasoUtf8{"DespuesDeLosSustitutos", "\xEE\x80\x80",        3, U'\uE000'},
    CasoUtf8{"CuatroBytes",           "\xF0\x9F\x98\x80",     4, U'\U0001F600'},
    CasoUtf8{"UltimoCaracter",        "\xF4\x8F\xBF\xBF",     4, U'\U0010FFFF'},
    CasoUtf8{"PorEncimaDeUnicode",    "\xF4\x90\x80\x80",     0, 0},
    CasoUtf8{"DosBytesDeMas",         "\xC0\xAF",             0, 0},
    CasoUtf8{"TresBytesDeMas",        "\xE0\x80\xAF",         0, 0},
    CasoUtf8{"CuatroBytesDeMas",      "\xF0\x80\x80\xAF",     0, 0},
    CasoUtf8{"Sustituto",             "\xED\xA0\x80",         0, 0},
    CasoUtf8{"ContinuacionSuelta",    "\x80",                 0, 0},
    CasoUtf8{"Cortada",               "\xE2\x82",             0, 0},
    CasoUtf8{"FaltaUnaContinuacion",  "\xE2\x41\x41",         0, 0},
    CasoUtf8{"CincoBytes",            "\xF8\x88\x80\x80\x80", 0, 0},
    CasoUtf8{"ByteFF",                "\xFF",                 0, 0},
    CasoUtf8{"Vacia",                 "",                     0, 0}),
    testing::PrintToStringParamName());
// clang-format on

} // namespace
