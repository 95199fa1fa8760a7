// The Windows-1252 decoding, and the tables decoded with it, checked against the system's own
// converter rather than against the program's decoder: the C library's iconv, or on Windows
// MultiByteToWideChar.

#include "Adornos.h"
#include "Paletas.h"
#include "Windows1252.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

using orlaveta::DesdeWindows1252;
using orlaveta::Texto;

#ifdef _WIN32
// Decodes Windows-1252 bytes with Windows' own code page 1252; nothing when it rejects a byte.
// Windows maps the five codes the code page leaves unassigned to the C1 controls of the same number.
std::optional<Texto> DecodificarConElSistema(const std::string& bytes)
{
    // MultiByteToWideChar treats a length of 0 as an error and returns 0, which would be taken for
    // a failure below, so the empty text is answered here.
    if (bytes.empty())
        return Texto {};
    const int tamano = static_cast<int>(bytes.size());
    // One byte of this code page gives one UTF-16 unit, so as many units as bytes are enough, and
    // the same number serves as input length and output capacity.
    std::wstring salida(bytes.size(), L'\0');
    // MB_ERR_INVALID_CHARS makes the call fail on a byte it cannot map instead of putting a
    // substitute in the output. With an explicit input length, no terminator is added to the
    // output or counted in escritos.
    const int escritos = MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, bytes.data(), tamano, salida.data(), tamano);
    if (escritos == 0) {
        // A byte without a translation is an answer the callers handle, so it yields an empty
        // optional and no failure. Other errors mean the converter itself did not work, and they
        // fail the test as well.
        if (GetLastError() != ERROR_NO_UNICODE_TRANSLATION)
            ADD_FAILURE() << "MultiByteToWideChar failed with error " << GetLastError();
        return std::nullopt;
    }
    // Every character of the code page lies in the Basic Multilingual Plane: one UTF-16 unit each.
    Texto texto;
    for (int i = 0; i < escritos; ++i) {
        const auto unidad = static_cast<char16_t>(salida[static_cast<std::size_t>(i)]);
        // Widening a unit straight to char32_t is right only outside the surrogate range; a
        // surrogate is half of a pair and would have to be combined with its neighbour first.
        if (unidad >= 0xD800 && unidad <= 0xDFFF) {
            ADD_FAILURE() << "a surrogate from code page 1252";
            return std::nullopt;
        }
        texto.push_back(unidad);
    }
    return texto;
}
#else
// Decodes Windows-1252 bytes with iconv(3); nothing when iconv rejects a byte (the five codes the
// code page leaves unassigned).
std::optional<Texto> DecodificarConElSistema(const std::string& bytes)
{
    // The target comes first, then the source. Naming the byte order keeps a byte order mark out
    // of the output and lets the loop below assemble the characters in the same way on any host.
    iconv_t conversor = iconv_open("UTF-32LE", "WINDOWS-1252");
    // The encoding's name varies between iconv implementations, so a second spelling is tried.
    // Failure is the value -1 cast to iconv_t, not a null pointer.
    if (conversor == reinterpret_cast<iconv_t>(-1))
        conversor = iconv_open("UTF-32LE", "CP1252");
    if (conversor == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv knows no Windows-1252";
        return std::nullopt;
    }
    // iconv takes a pointer to a non-const char pointer for its input, so it works on a copy
    // rather than on the caller's const string.
    std::string entrada = bytes;
    // Each input byte becomes at most one character of four bytes in UTF-32, so the output cannot
    // run out of room: 11 codes need 44 bytes.
    std::string salida(4 * bytes.size(), '\0');
    char* desde = entrada.data();
    char* hacia = salida.data();
    std::size_t quedanEntrada = entrada.size();
    std::size_t quedanSalida = salida.size();
    // iconv moves both pointers forward and lowers both counters as it converts. Afterwards
    // quedanSalida tells how much of the buffer stayed unused, and the loop below derives the
    // written length from it.
    const std::size_t resultado = iconv(conversor, &desde, &quedanEntrada, &hacia, &quedanSalida);
    // Saved before iconv_close, which may change errno.
    const int error = errno;
    iconv_close(conversor);
    if (resultado == static_cast<std::size_t>(-1)) {
        // EILSEQ is iconv's refusal of a byte, which callers see as an empty optional. Any other
        // error is a fault of the conversion and also fails the test. In both cases the characters
        // converted before the error are dropped.
        if (error != EILSEQ)
            ADD_FAILURE() << "iconv failed with errno " << error;
        return std::nullopt;
    }
    Texto texto;
    // Walks only the written part of the buffer, in whole groups of four bytes. Adding 4 on the
    // left avoids a subtraction that would wrap around when nothing was written.
    for (std::size_t i = 0; i + 4 <= salida.size() - quedanSalida; i += 4) {
        // The step through unsigned char prevents sign extension: where char is signed, the byte
        // 0xAC would otherwise widen to 0xFFFFFFAC and spoil the upper bits.
        const auto byte
            = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(salida[i + k])); };
        // Lowest byte first. Code 80, the euro sign, comes out as AC 20 00 00 and is assembled as
        // 0xAC | 0x20 << 8 = 0x20AC.
        texto.push_back(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
    }
    return texto;
}
#endif

// "95 B7 2E" -> the three bytes.
std::string Bytes(const char* hexadecimal)
{
    std::istringstream entrada(hexadecimal);
    std::string bytes;
    // Read as a number and narrowed afterwards; extracting into a char would take one digit
    // character at a time instead of a hexadecimal code.
    unsigned codigo = 0;
    // Spaces separate the codes, and the loop stops at the end of the text or at the first token
    // that is not hexadecimal. A mistyped row would therefore give fewer bytes, not an error here.
    // An empty text gives an empty string.
    while (entrada >> std::hex >> codigo)
        bytes.push_back(static_cast<char>(codigo));
    return bytes;
}

// Every byte ------------------------------------------------------------------------------------

TEST(DesdeWindows1252, CadaByteComoElSistema)
{
    // The counter is an int because an unsigned char wraps from 255 to 0 and would never reach
    // 256.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        // Adds the byte's value to any failure inside this iteration, including those raised
        // within DecodificarConElSistema.
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << b);
        const std::optional<Texto> esperado = DecodificarConElSistema(std::string(1, static_cast<char>(byte)));
        if (esperado) {
            // Must come before the [0] below, and it also states that a single byte decodes to a
            // single character.
            ASSERT_EQ(esperado->size(), 1u);
            EXPECT_EQ(DesdeWindows1252(byte), (*esperado)[0]);
        } else {
            // Only the five unassigned codes are rejected (by iconv); the program keeps them as the
            // C1 control of the same number, as Windows does.
            EXPECT_TRUE(byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D);
            EXPECT_EQ(DesdeWindows1252(byte), char32_t {byte});
        }
    }
}

// Decodes a whole string in one call, where the previous test goes byte by byte, so the string
// overload is checked for order and length as well as for its mapping.
TEST(DesdeWindows1252, UnTextoEnteroComoElSistema)
{
    std::string asignados;
    // Starts at 1, leaving the zero byte to the test above.
    for (int b = 1; b < 256; ++b) {
        // The five unassigned codes stay out because iconv would reject the entire string over one
        // of them, leaving nothing to compare with.
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            asignados.push_back(static_cast<char>(b));
    }
    // The 250 assigned codes become 500 bytes, with each code at two positions, 250 apart.
    asignados += asignados;
    const std::optional<Texto> esperado = DecodificarConElSistema(asignados);
    ASSERT_TRUE(esperado.has_value());
    // One character per byte, so 500. Checked on the system's result before that result is used as
    // the reference for the program's decoder.
    EXPECT_EQ(esperado->size(), asignados.size());
    EXPECT_EQ(DesdeWindows1252(asignados), *esperado);
}

// Table entries, from their Windows-1252 codes ----------------------------------------------------

enum Tabla { Izq, Der, Letras, Simbolos, Emoticonos, Adornos };

// Gives the table part of each test's name, to which PrintTo appends the index, as in
// "PaletaLetras14".
const char* NombreDeTabla(Tabla tabla)
{
    // Indexed by the enumerator's value, so the names must stay in the order of Tabla: Izq is 0
    // and picks "AdornosIzq". Reordering only one of the two would label tests with the wrong
    // table.
    constexpr const char* nombres[]
        = {"AdornosIzq", "AdornosDer", "PaletaLetras", "PaletaSimbolos", "PaletaEmoticonos", "PaletaAdornos"};
    return nombres[tabla];
}

// Finds an entry by table and index, or returns null when the index is past the end, so that a bad
// row becomes a test failure instead of a read out of bounds. The pointer leads into the table
// itself, so the accessors must return references to tables that outlive the call.
const Texto* EntradaDeTabla(Tabla tabla, std::size_t indice)
{
    // A generic lambda, so the accessors need not share one container type; size() and indexing
    // that yields a Texto are enough.
    const auto de
        = [indice](const auto& contenedor) { return indice < contenedor.size() ? &contenedor[indice] : nullptr; };
    switch (tabla) {
    case Izq:
        return de(orlaveta::AdornosIzq());
    case Der:
        return de(orlaveta::AdornosDer());
    case Letras:
        return de(orlaveta::PaletaLetras());
    case Simbolos:
        return de(orlaveta::PaletaSimbolos());
    case Emoticonos:
        return de(orlaveta::PaletaEmoticonos());
    case Adornos:
        return de(orlaveta::PaletaAdornos());
    }
    // Reached only by a value outside the enumerators, since every case returns.
    return nullptr;
}

// One table entry and the codes it must decode from. Table and index together must be unique among
// the rows, because they form the test name and GoogleTest refuses duplicates.
struct Entrada {
    Tabla tabla;
    std::size_t indice;
    // Hexadecimal codes separated by spaces, as Bytes reads them. The row keeps only the pointer,
    // which is enough for string literals because they live as long as the program.
    const char* codigos;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Entrada. PrintToStringParamName also builds the test name from its output, which must therefore
// contain only letters, digits and underscores.
void PrintTo(const Entrada& entrada, std::ostream* os)
{
    *os << NombreDeTabla(entrada.tabla) << entrada.indice;
}

class EntradaTest : public testing::TestWithParam<Entrada> { };

// Takes the row's codes through Bytes and the system's converter, then compares the result with
// the program's table. "28 33" becomes two bytes, then "(3", which must equal entry 14 of the
// letter palette. The program's decoder has no part in the expected value.
TEST_P(EntradaTest, EsSuCodigoDecodificadoPorElSistema)
{
    const std::optional<Texto> esperado = DecodificarConElSistema(Bytes(GetParam().codigos));
    // Empty if a row contained a code that the converter rejects; stopping here protects the
    // dereference below.
    ASSERT_TRUE(esperado.has_value());
    const Texto* entrada = EntradaDeTabla(GetParam().tabla, GetParam().indice);
    // Null means the row's index lies beyond the table, so the test has to stop before reading the
    // entry.
    ASSERT_NE(entrada, nullptr);
    EXPECT_EQ(*entrada, *esperado) << "codes " << GetParam().codigos;
}

// Every ornament and palette entry with a code from 80 to 9F, where Windows-1252 parts from Latin-1,
// and a few others: the first pairs, "²"/"³", a double quote, a backslash, two- and three-character
// palette entries.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Tablas, EntradaTest, testing::Values(
    Entrada{Izq, 0, "D7 F7 B7 2E B7 B4 AF 60 B7 29 BB"},                              // "×÷·.·´¯`·)»"
    Entrada{Der, 0, "AB 28 B7 B4 AF 60 B7 2E B7 F7 D7"},                              // "«(·´¯`·.·÷×"
    Entrada{Izq, 3, "A8 B0 6F 2E 4F"},                                                // "¨°o.O"
    Entrada{Der, 3, "4F 2E 6F B0 A8"},                                                // "O.o°¨"
    Entrada{Izq, 6, "95 B7 2E B7 B4 AF 60 B7 2E B7 95"},                              // "•·.·´¯`·.·•"
    Entrada{Der, 6, "95 B7 2E B7 B4 AF 60 B7 2E B7 95"},                              // "•·.·´¯`·.·•"
    Entrada{Izq, 8, "4F BA B0 91 A8"},                                                // "Oº°‘¨"
    Entrada{Der, 8, "A8 91 B0 BA 4F"},                                                // "¨‘°ºO"
    Entrada{Izq, 9, "D7 BA B0 94 98 60 94 B0 BA D7"},                                 // "×º°”˜`”°º×"
    Entrada{Der, 9, "D7 BA B0 94 98 60 94 B0 BA D7"},                                 // "×º°”˜`”°º×"
    Entrada{Izq, 12, "7E B2 BA BA B2 7E"},                                            // "~²ºº²~"
    Entrada{Der, 12, "7E B2 BA BA B3 7E"},                                            // "~²ºº³~"
    Entrada{Izq, 15, "2D B7 3D BB 87 AB 3D B7 2D"},                                   // "-·=»‡«=·-"
    Entrada{Der, 15, "2D B7 3D BB 87 AB 3D B7 2D"},                                   // "-·=»‡«=·-"
    Entrada{Izq, 16, "95 B0 6F 2E 4F"},                                               // "•°o.O"
    Entrada{Der, 16, "4F 2E 6F B0 95"},                                               // "O.o°•"
    Entrada{Izq, 17, "96 96 96 96 95 28 2D 95"},                                      // "––––•(-•"
    Entrada{Der, 17, "95 2D 29 95 96 96 96 96"},                                      // "•-)•––––"
    Entrada{Izq, 18, "28 AF 60 95 B8 B7 B4 AF 29"},                                   // "(¯`•¸·´¯)"
    Entrada{Der, 18, "28 AF 60 B7 B8 95 B4 AF 29"},                                   // "(¯`·¸•´¯)"
    Entrada{Izq, 20, "97 28 95 B7 F7 5B"},                                            // "—(•·÷["
    Entrada{Der, 20, "5D F7 B7 95 29 97"},                                            // "]÷·•)—"
    Entrada{Izq, 22, "B7 21 A6 5B B7"},                                               // "·!¦[·"
    Entrada{Der, 22, "B7 5D A6 21 B7"},                                               // "·]¦!·"
    Entrada{Izq, 25, "95 B0 A4 2A 28 AF 60 B0 28 46 29 28"},                          // "•°¤*(¯`°(F)("
    Entrada{Der, 25, "29 28 46 29 B0 B4 AF 29 2A A4 B0 95"},                          // ")(F)°´¯)*¤°•"
    Entrada{Izq, 26, "97 A4 F7 28 60 5B A4 2A"},                                      // "—¤÷(`[¤*"
    Entrada{Der, 26, "2A A4 5D B4 29 F7 A4 97"},                                      // "*¤]´)÷¤—"
    Entrada{Izq, 28, "B7 F7 B1 87 B1"},                                               // "·÷±‡±"
    Entrada{Der, 28, "B1 87 B1 F7 B7"},                                               // "±‡±÷·"
    Entrada{Izq, 34, "5B 5D F0 BA B0 98 A8 98 B0 BA F0 5B 5D"},                       // "[]ðº°˜¨˜°ºð[]"
    Entrada{Der, 34, "5B 5D F0 BA B0 98 A8 98 B0 BA F0 5B 5D"},                       // "[]ðº°˜¨˜°ºð[]"
    Entrada{Izq, 37, "28 2E 95 88 95 85"},                                            // "(.•ˆ•…"
    Entrada{Der, 37, "85 95 88 95 2E 29"},                                            // "…•ˆ•.)"
    Entrada{Izq, 38, "8B 97 95 28 5B"},                                               // "‹—•(["
    Entrada{Der, 38, "5D 29 95 97 9B"},                                               // "])•—›"
    Entrada{Izq, 39, "95 B4 60 B7 2E B7 B4 60 95"},                                   // "•´`·.·´`•"
    Entrada{Der, 39, "95 B4 60 B7 2E B7 B4 60 95"},                                   // "•´`·.·´`•"
    Entrada{Izq, 40, "2E B7 B4 60 B7 2E B7 B4 AF 60 B7 2E 9B"},                       // ".·´`·.·´¯`·.›"
    Entrada{Der, 40, "8B 2E B7 B4 AF 60 B7 2E B7 B4 60 B7 2E"},                       // "‹.·´¯`·.·´`·."
    Entrada{Izq, 41, "28 AF 60 76 5E F7 95"},                                         // "(¯`v^÷•"
    Entrada{Der, 41, "95 F7 5E 76 B4 AF 29"},                                         // "•÷^v´¯)"
    Entrada{Izq, 42, "AB 2D 2D 2D 2D 2D 2D 95 7D 49 7C 5B"},                          // "«------•}I|["
    Entrada{Der, 42, "5D 7C 49 7B 95 2D 2D 2D 2D 2D 2D BB"},                          // "]|I{•------»"
    Entrada{Izq, 43, "97 F7 5B 28 60"},                                               // "—÷[(`"
    Entrada{Der, 43, "B4 29 5D F7 97"},                                               // "´)]÷—"
    Entrada{Izq, 45, "6F BA BA 27 BA BA 6F BA 2A BA 6F"},                             // "oºº'ººoº*ºo"
    Entrada{Der, 45, "6F BA BA 27 BA BA 6F BA 2A BA 6F"},                             // "oºº'ººoº*ºo"
    Entrada{Izq, 46, "96 2D 2D B4 AF 60 2D 2D 2D 2D 2D BB"},                          // "–--´¯`-----»"
    Entrada{Der, 46, "AB 2D 2D 2D 2D 2D B4 AF 60 96 2D 2D"},                          // "«-----´¯`–--"
    Entrada{Izq, 48, "B0 A8 A8 B0 BA 22 B0 A8 A8 B0"},                                // "°¨¨°º"°¨¨°"
    Entrada{Der, 48, "B0 A8 A8 B0 BA 22 B0 A8 A8 B0"},                                // "°¨¨°º"°¨¨°"
    Entrada{Letras, 1, "F0"},                                                         // "ð"
    Entrada{Letras, 14, "28 33"},                                                     // "(3"
    Entrada{Letras, 32, "80"},                                                        // "€"
    Entrada{Letras, 40, "83"},                                                        // "ƒ"
    Entrada{Letras, 45, "B5"},                                                        // "µ"
    Entrada{Letras, 109, "7C 5F 7C"},                                                 // "|_|"
    Entrada{Simbolos, 0, "E6"},                                                       // "æ"
    Entrada{Simbolos, 2, "8C"},                                                       // "Œ"
    Entrada{Simbolos, 5, "99"},                                                       // "™"
    Entrada{Simbolos, 20, "87"},                                                      // "‡"
    Entrada{Simbolos, 21, "86"},                                                      // "†"
    Entrada{Simbolos, 28, "A6"},                                                      // "¦"
    Entrada{Emoticonos, 6, "3A 6F 5D"},                                               // ":o]"
    Entrada{Emoticonos, 11, "3A 5C"},                                                 // ":\"
    Entrada{Adornos, 8, "2C 2E 2D 7E 2A 27 A8 AF A8 27 2A B7 7E 2D 2E B8 2D 28 5F"},  // ",.-~*'¨¯¨'*·~-.¸-(_"
    Entrada{Adornos, 14, "95 B7 2E B7 B4 AF 60 B7 2E B7 95"},                         // "•·.·´¯`·.·•"
    Entrada{Adornos, 17, "4F BA B0 91 A8"},                                           // "Oº°‘¨"
    Entrada{Adornos, 18, "A8 91 B0 BA 4F"},                                           // "¨‘°ºO"
    Entrada{Adornos, 19, "D7 BA B0 94 98 60 94 B0 BA D7"},                            // "×º°”˜`”°º×"
    Entrada{Adornos, 29, "2D B7 3D BB 87 AB 3D B7 2D"},                               // "-·=»‡«=·-"
    Entrada{Adornos, 30, "95 B0 6F 2E 4F"},                                           // "•°o.O"
    Entrada{Adornos, 31, "4F 2E 6F B0 95"},                                           // "O.o°•"
    Entrada{Adornos, 32, "96 96 96 96 95 28 2D 95"},                                  // "––––•(-•"
    Entrada{Adornos, 33, "95 2D 29 95 96 96 96 96"},                                  // "•-)•––––"
    Entrada{Adornos, 34, "28 AF 60 95 B8 B7 B4 AF 29"},                               // "(¯`•¸·´¯)"
    Entrada{Adornos, 35, "28 AF 60 B7 B8 95 B4 AF 29"},                               // "(¯`·¸•´¯)"
    Entrada{Adornos, 38, "97 28 95 B7 F7 5B"},                                        // "—(•·÷["
    Entrada{Adornos, 39, "5D F7 B7 95 29 97"},                                        // "]÷·•)—"
    Entrada{Adornos, 45, "95 B0 A4 2A 28 AF 60 B0 28 46 29 28"},                      // "•°¤*(¯`°(F)("
    Entrada{Adornos, 46, "29 28 46 29 B0 B4 AF 29 2A A4 B0 95"},                      // ")(F)°´¯)*¤°•"
    Entrada{Adornos, 47, "97 A4 F7 28 60 5B A4 2A"},                                  // "—¤÷(`[¤*"
    Entrada{Adornos, 48, "2A A4 5D B4 29 F7 A4 97"},                                  // "*¤]´)÷¤—"
    Entrada{Adornos, 51, "B7 F7 B1 87 B1"},                                           // "·÷±‡±"
    Entrada{Adornos, 52, "B1 87 B1 F7 B7"},                                           // "±‡±÷·"
    Entrada{Adornos, 60, "5B 5D F0 BA B0 98 A8 98 B0 BA F0 5B 5D"},                   // "[]ðº°˜¨˜°ºð[]"
    Entrada{Adornos, 64, "28 2E 95 88 95 85"},                                        // "(.•ˆ•…"
    Entrada{Adornos, 65, "85 95 88 95 2E 29"},                                        // "…•ˆ•.)"
    Entrada{Adornos, 66, "8B 97 95 28 5B"},                                           // "‹—•(["
    Entrada{Adornos, 67, "5D 29 95 97 9B"},                                           // "])•—›"
    Entrada{Adornos, 68, "95 B4 60 B7 2E B7 B4 60 95"},                               // "•´`·.·´`•"
    Entrada{Adornos, 69, "2E B7 B4 60 B7 2E B7 B4 AF 60 B7 2E 9B"},                   // ".·´`·.·´¯`·.›"
    Entrada{Adornos, 70, "8B 2E B7 B4 AF 60 B7 2E B7 B4 60 B7 2E"},                   // "‹.·´¯`·.·´`·."
    Entrada{Adornos, 71, "28 AF 60 76 5E F7 95"},                                     // "(¯`v^÷•"
    Entrada{Adornos, 72, "95 F7 5E 76 B4 AF 29"},                                     // "•÷^v´¯)"
    Entrada{Adornos, 73, "AB 2D 2D 2D 2D 2D 2D 95 7D 49 7C 5B"},                      // "«------•}I|["
    Entrada{Adornos, 74, "5D 7C 49 7B 95 2D 2D 2D 2D 2D 2D BB"},                      // "]|I{•------»"
    Entrada{Adornos, 75, "97 F7 5B 28 60"},                                           // "—÷[(`"
    Entrada{Adornos, 76, "B4 29 5D F7 97"},                                           // "´)]÷—"
    Entrada{Adornos, 78, "6F BA BA 27 27 BA BA 6F BA 2A BA 6F"},                      // "oºº''ººoº*ºo"
    Entrada{Adornos, 79, "96 2D 2D B4 AF 60 2D 2D 2D 2D 2D BB"},                      // "–--´¯`-----»"
    Entrada{Adornos, 80, "AB 2D 2D 2D 2D 2D B4 AF 60 96 2D 2D"},                      // "«-----´¯`–--"
    Entrada{Adornos, 83, "B0 A8 A8 B0 BA 22 B0 A8 A8 B0"}                             // "°¨¨°º"°¨¨°"
    ),
    testing::PrintToStringParamName());
// clang-format on

// The 64 pairs of the glyph style map ------------------------------------------------------------

struct ParDeLetras {
    // Position in both letter tables and also the test's name, so two rows must not share it.
    std::size_t j;
    // Codes reach 0xFF, which a signed char cannot hold; the test casts them to char only when it
    // builds the string to decode.
    unsigned char tipo1;
    unsigned char tipo2;
};

void PrintTo(const ParDeLetras& par, std::ostream* os)
{
    *os << par.j;
}

class ParDeLetrasTest : public testing::TestWithParam<ParDeLetras> { };

// Decodes both codes of a row with the system's converter and compares them with the same position
// of the two letter tables. Row 19 holds 0x45 and 0x80: LetrasTipo1 must have "E" at 19, and
// LetrasTipo2 the euro sign, U+20AC.
TEST_P(ParDeLetrasTest, SonSusCodigosDecodificadosPorElSistema)
{
    const ParDeLetras& par = GetParam();
    const std::optional<Texto> tipo1 = DecodificarConElSistema(std::string(1, static_cast<char>(par.tipo1)));
    const std::optional<Texto> tipo2 = DecodificarConElSistema(std::string(1, static_cast<char>(par.tipo2)));
    // Both results are checked together, before either is dereferenced.
    ASSERT_TRUE(tipo1.has_value() && tipo2.has_value());
    ASSERT_EQ(tipo1->size(), 1u);
    ASSERT_EQ(tipo2->size(), 1u);
    // Nothing here checks that j lies within the tables, so every row must keep it below
    // NumeroDeLetras.
    EXPECT_EQ(orlaveta::LetrasTipo1()[par.j], (*tipo1)[0]);
    EXPECT_EQ(orlaveta::LetrasTipo2()[par.j], (*tipo2)[0]);
}

// j, the plain character's code, the glyph's code
// clang-format off
const ParDeLetras ParesDeLetras[] = {
    {0, 0x31, 0xB9},  // 1 ¹
    {1, 0x32, 0xB2},  // 2 ²
    {2, 0x33, 0xB3},  // 3 ³
    {3, 0x34, 0x34},  // 4 4
    {4, 0x35, 0x35},  // 5 5
    {5, 0x36, 0x36},  // 6 6
    {6, 0x37, 0x37},  // 7 7
    {7, 0x38, 0x38},  // 8 8
    {8, 0x39, 0x39},  // 9 9
    {9, 0x30, 0xBA},  // 0 º
    {10, 0x61, 0xE2},  // a â
    {11, 0x41, 0xC2},  // A Â
    {12, 0x62, 0x62},  // b b
    {13, 0x42, 0xDF},  // B ß
    {14, 0x63, 0xA9},  // c ©
    {15, 0x43, 0xC7},  // C Ç
    {16, 0x64, 0x64},  // d d
    {17, 0x44, 0xD0},  // D Ð
    {18, 0x65, 0xE8},  // e è
    {19, 0x45, 0x80},  // E €
    {20, 0x66, 0x83},  // f ƒ
    {21, 0x46, 0x83},  // F ƒ
    {22, 0x67, 0x67},  // g g
    {23, 0x47, 0x47},  // G G
    {24, 0x68, 0x68},  // h h
    {25, 0x48, 0x48},  // H H
    {26, 0x69, 0xEF},  // i ï
    {27, 0x49, 0xCD},  // I Í
    {28, 0x6A, 0x6A},  // j j
    {29, 0x4A, 0x4A},  // J J
    {30, 0x6B, 0x6B},  // k k
    {31, 0x4B, 0x4B},  // K K
    {32, 0x6C, 0xA3},  // l £
    {33, 0x4C, 0xA6},  // L ¦
    {34, 0x6D, 0x6D},  // m m
    {35, 0x4D, 0x4D},  // M M
    {36, 0x6E, 0xF1},  // n ñ
    {37, 0x4E, 0xD1},  // N Ñ
    {38, 0xF1, 0xF1},  // ñ ñ
    {39, 0xD1, 0xD1},  // Ñ Ñ
    {40, 0x6F, 0xF3},  // o ó
    {41, 0x4F, 0xD8},  // O Ø
    {42, 0x70, 0xDE},  // p Þ
    {43, 0x50, 0xFE},  // P þ
    {44, 0x71, 0x71},  // q q
    {45, 0x51, 0x51},  // Q Q
    {46, 0x72, 0x72},  // r r
    {47, 0x52, 0x52},  // R R
    {48, 0x73, 0x9A},  // s š
    {49, 0x53, 0xA7},  // S §
    {50, 0x74, 0x86},  // t †
    {51, 0x54, 0x54},  // T T
    {52, 0x75, 0xFB},  // u û
    {53, 0x55, 0xDB},  // U Û
    {54, 0x76, 0x76},  // v v
    {55, 0x56, 0x56},  // V V
    {56, 0x77, 0x77},  // w w
    {57, 0x57, 0x57},  // W W
    {58, 0x78, 0xD7},  // x ×
    {59, 0x58, 0xD7},  // X ×
    {60, 0x79, 0xFF},  // y ÿ
    {61, 0x59, 0xA5},  // Y ¥
    {62, 0x7A, 0x7A},  // z z
    {63, 0x5A, 0x5A},  // Z Z
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Letras, ParDeLetrasTest, testing::ValuesIn(ParesDeLetras), testing::PrintToStringParamName());

// Guards the table of rows rather than the program: a deleted or repeated row would otherwise
// leave a letter pair unchecked without any test failing.
TEST(ParesDeLetras, CubrenLos64Indices)
{
    // With the right count, and each j equal to its row's position below, the rows cover every
    // index from 0 to 63 exactly once.
    ASSERT_EQ(std::size(ParesDeLetras), orlaveta::NumeroDeLetras);
    for (std::size_t j = 0; j < std::size(ParesDeLetras); ++j)
        EXPECT_EQ(ParesDeLetras[j].j, j);
}

} // namespace
