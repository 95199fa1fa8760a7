#include "Adornos.h"

#include "Windows1252.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace orlaveta {

namespace {

// In Windows-1252 (see Windows1252.h).
// clang-format off
const char* const AdornosIzq1252[NumeroDeAdornos] = {
    "\xD7\xF7\xB7\x2E\xB7\xB4\xAF\x60\xB7\x29\xBB",  // 0: "×÷·.·´¯`·)»"
    "\xB7\x20\xB7\xB7\x5E\x76\xB4\xAF\x60\xD7\x29",  // 1: "· ··^v´¯`×)"
    "\x28\xAF\x60\xB7\x2E\x5F\x2E\xB7\x5B",  // 2: "(¯`·._.·["
    "\xA8\xB0\x6F\x2E\x4F",  // 3: "¨°o.O"
    "\x3C\xBA\x29\x29\x29\x29\x3E\x3C\x2E\xB7\xB4\xAF\x60\xB7\x2E",  // 4: "<º))))><.·´¯`·."
    "\x2D\x20\x2D\x20\x2D\x2D\x5E\x5B",  // 5: "- - --^["
    "\x95\xB7\x2E\xB7\xB4\xAF\x60\xB7\x2E\xB7\x95",  // 6: "•·.·´¯`·.·•"
    "\x28\xAF\x60\xB7\x2E\x5F\x29",  // 7: "(¯`·._)"
    "\x4F\xBA\xB0\x91\xA8",  // 8: "Oº°‘¨"
    "\xD7\xBA\xB0\x94\x98\x60\x94\xB0\xBA\xD7",  // 9: "×º°”˜`”°º×"
    "\x2E\xB7\xB4\xAF\x60\xB7\x2D\x3E",  // 10: ".·´¯`·->"
    "\x2D\x20\x2D\xA4\x2D\x2D\x5E\x5D",  // 11: "- -¤--^]"
    "\x7E\xB2\xBA\xBA\xB2\x7E",  // 12: "~²ºº²~"
    "\x2E\x5F\x7C\x2E\x3C\x28\x2B\x5F\x2B\x29\x3E\x2E\x7C\x5F\x2E",  // 13: "._|.<(+_+)>.|_."
    "\x2E\x2E\x7C\x2E\x2E\x3C\x2B\x5F",  // 14: "..|..<+_"
    "\x2D\xB7\x3D\xBB\x87\xAB\x3D\xB7\x2D",  // 15: "-·=»‡«=·-"
    "\x95\xB0\x6F\x2E\x4F",  // 16: "•°o.O"
    "\x96\x96\x96\x96\x95\x28\x2D\x95",  // 17: "––––•(-•"
    "\x28\xAF\x60\x95\xB8\xB7\xB4\xAF\x29",  // 18: "(¯`•¸·´¯)"
    "\xB7\xB7\xA4\x28\x60\xD7\x5B\xA4",  // 19: "··¤(`×[¤"
    "\x97\x28\x95\xB7\xF7\x5B",  // 20: "—(•·÷["
    "\xB7\xEF\xA1\xF7\xA1\xEF\xB7",  // 21: "·ï¡÷¡ï·"
    "\xB7\x21\xA6\x5B\xB7",  // 22: "·!¦[·"
    "\xBB\x2D\x28\xAF\x60\x76\xB4\xAF\x29\x2D\xBB",  // 23: "»-(¯`v´¯)-»"
    "\xB0\x6C\x7C\x7C\x6C\xB0",  // 24: "°l||l°"
    "\x95\xB0\xA4\x2A\x28\xAF\x60\xB0\x28\x46\x29\x28",  // 25: "•°¤*(¯`°(F)("
    "\x97\xA4\xF7\x28\x60\x5B\xA4\x2A",  // 26: "—¤÷(`[¤*"
    "\xB8\x2E\xB4\x29\x28\x60\xB7\x5B",  // 27: "¸.´)(`·["
    "\xB7\xF7\xB1\x87\xB1",  // 28: "·÷±‡±"
    "\x2B\x2A\xA8\x5E\xA8\x2A\x2B",  // 29: "+*¨^¨*+"
    "\x5D\xA3\xB7\xB4\xA8\xBA\xF0\xD8\xD8\xF0\xBA\xA8\x60\xB7\xA3\x5B",  // 30: "]£·´¨ºðØØðº¨`·£["
    "\x3D\x2D\x5B\x7E\x5F\x2D\xAF\xAF\x2D\x5F\x7E\x5D\x2D\x3D",  // 31: "=-[~_-¯¯-_~]-="
    "\x28\xAF\x60\xB6\xB4\xAF\x60\xB6\x2E\x5F\x2E\xB7\x5B",  // 32: "(¯`¶´¯`¶._.·["
    "\x28\xAF\x60\xB7\x3D\xBB\xB6\xAB\x3D\xB7\xB4\xAF\x60\xB7\x3E",  // 33: "(¯`·=»¶«=·´¯`·>"
    "\x5B\x5D\xF0\xBA\xB0\x98\xA8\x98\xB0\xBA\xF0\x5B\x5D",  // 34: "[]ðº°˜¨˜°ºð[]"
    "\x2B\x2A\xA8\x5E\xA8\x2A\x2B",  // 35: "+*¨^¨*+"
    "\x28\xAF\x60\xB7\x2E\x28\xAF\x60\xB7\x2E",  // 36: "(¯`·.(¯`·."
    "\x28\x2E\x95\x88\x95\x85",  // 37: "(.•ˆ•…"
    "\x8B\x97\x95\x28\x5B",  // 38: "‹—•(["
    "\x95\xB4\x60\xB7\x2E\xB7\xB4\x60\x95",  // 39: "•´`·.·´`•"
    "\x2E\xB7\xB4\x60\xB7\x2E\xB7\xB4\xAF\x60\xB7\x2E\x9B",  // 40: ".·´`·.·´¯`·.›"
    "\x28\xAF\x60\x76\x5E\xF7\x95",  // 41: "(¯`v^÷•"
    "\xAB\x2D\x2D\x2D\x2D\x2D\x2D\x95\x7D\x49\x7C\x5B",  // 42: "«------•}I|["
    "\x97\xF7\x5B\x28\x60",  // 43: "—÷[(`"
    "\xA4\x2E\xB7\xB4\x60\xB7\x2E\xA4",  // 44: "¤.·´`·.¤"
    "\x6F\xBA\xBA\x27\xBA\xBA\x6F\xBA\x2A\xBA\x6F",  // 45: "oºº'ººoº*ºo"
    "\x96\x2D\x2D\xB4\xAF\x60\x2D\x2D\x2D\x2D\x2D\xBB",  // 46: "–--´¯`-----»"
    "\x5E\x76\xB4\xAF\x60\xD7",  // 47: "^v´¯`×"
    "\xB0\xA8\xA8\xB0\xBA\x22\xB0\xA8\xA8\xB0",  // 48: "°¨¨°º"°¨¨°"
    "\x2A\x2A\xB4\xAF\x60\x2A\x2A\xB4\xAF\x60\x2A\x2A",  // 49: "**´¯`**´¯`**"
};
const char* const AdornosDer1252[NumeroDeAdornos] = {
    "\xAB\x28\xB7\xB4\xAF\x60\xB7\x2E\xB7\xF7\xD7",  // 0: "«(·´¯`·.·÷×"
    "\x28\xD7\xB4\xAF\x60\x76\x5E\xB7\xB7\x20\xB7",  // 1: "(×´¯`v^·· ·"
    "\x5D\xB7\x2E\x5F\x2E\xB7\xB4\xAF\x29",  // 2: "]·._.·´¯)"
    "\x4F\x2E\x6F\xB0\xA8",  // 3: "O.o°¨"
    "\x2E\xB7\xB4\xAF\x60\xB7\x2E\x3E\x3C\x28\x28\x28\x28\xBA\x3E",  // 4: ".·´¯`·.><((((º>"
    "\x5D\x5E\x2D\x2D\x20\x2D\x20\x2D",  // 5: "]^-- - -"
    "\x95\xB7\x2E\xB7\xB4\xAF\x60\xB7\x2E\xB7\x95",  // 6: "•·.·´¯`·.·•"
    "\x28\xAF\x60\xB7\x2E\x5F\x29",  // 7: "(¯`·._)"
    "\xA8\x91\xB0\xBA\x4F",  // 8: "¨‘°ºO"
    "\xD7\xBA\xB0\x94\x98\x60\x94\xB0\xBA\xD7",  // 9: "×º°”˜`”°º×"
    "\x3C\x2D\xB7\xB4\xAF\x60\xB7\x2E",  // 10: "<-·´¯`·."
    "\x5B\x5E\x2D\x2D\xA4\x2D\x20\x2D",  // 11: "[^--¤- -"
    "\x7E\xB2\xBA\xBA\xB3\x7E",  // 12: "~²ºº³~"
    "\x2E\x5F\x7C\x2E\x3C\x28\x2B\x5F\x2B\x29\x3E\x2E\x7C\x5F\x2E",  // 13: "._|.<(+_+)>.|_."
    "\x5F\x2B\x3E\x2E\x2E\x7C\x2E\x2E",  // 14: "_+>..|.."
    "\x2D\xB7\x3D\xBB\x87\xAB\x3D\xB7\x2D",  // 15: "-·=»‡«=·-"
    "\x4F\x2E\x6F\xB0\x95",  // 16: "O.o°•"
    "\x95\x2D\x29\x95\x96\x96\x96\x96",  // 17: "•-)•––––"
    "\x28\xAF\x60\xB7\xB8\x95\xB4\xAF\x29",  // 18: "(¯`·¸•´¯)"
    "\xA4\x5D\xD7\xB4\x29\xA4\xB7\xB7",  // 19: "¤]×´)¤··"
    "\x5D\xF7\xB7\x95\x29\x97",  // 20: "]÷·•)—"
    "\xB7\xEF\xA1\xF7\xA1\xEF\xB7",  // 21: "·ï¡÷¡ï·"
    "\xB7\x5D\xA6\x21\xB7",  // 22: "·]¦!·"
    "\xBB\x2D\x28\xAF\x60\x76\xB4\xAF\x29\x2D\xBB",  // 23: "»-(¯`v´¯)-»"
    "\xB0\x6C\x7C\x7C\x6C\xB0",  // 24: "°l||l°"
    "\x29\x28\x46\x29\xB0\xB4\xAF\x29\x2A\xA4\xB0\x95",  // 25: ")(F)°´¯)*¤°•"
    "\x2A\xA4\x5D\xB4\x29\xF7\xA4\x97",  // 26: "*¤]´)÷¤—"
    "\x5D\xB7\xB4\x29\x28\x60\x2E\xB8",  // 27: "]·´)(`.¸"
    "\xB1\x87\xB1\xF7\xB7",  // 28: "±‡±÷·"
    "\x2B\x2A\xA8\x5E\xA8\x2A\x2B",  // 29: "+*¨^¨*+"
    "\x5D\xA3\xB7\xB4\xA8\xBA\xF0\xD8\xD8\xF0\xBA\xA8\x60\xB7\xA3\x5B",  // 30: "]£·´¨ºðØØðº¨`·£["
    "\x3D\x2D\x5B\x7E\x5F\x2D\xAF\xAF\x2D\x5F\x7E\x5D\x2D\x3D",  // 31: "=-[~_-¯¯-_~]-="
    "\x5D\xB7\x2E\x5F\x2E\xB6\xB4\xAF\x60\xB6\xB4\xAF\x29",  // 32: "]·._.¶´¯`¶´¯)"
    "\x3C\xB7\xB4\xAF\x60\xB7\x3D\xBB\xB6\xAB\x3D\xB7\xB4\xAF\x29",  // 33: "<·´¯`·=»¶«=·´¯)"
    "\x5B\x5D\xF0\xBA\xB0\x98\xA8\x98\xB0\xBA\xF0\x5B\x5D",  // 34: "[]ðº°˜¨˜°ºð[]"
    "\x2B\x2A\xA8\x5E\xA8\x2A\x2B",  // 35: "+*¨^¨*+"
    "\x2E\xB7\xB4\xAF\x29\x2E\xB7\xB4\xAF\x29",  // 36: ".·´¯).·´¯)"
    "\x85\x95\x88\x95\x2E\x29",  // 37: "…•ˆ•.)"
    "\x5D\x29\x95\x97\x9B",  // 38: "])•—›"
    "\x95\xB4\x60\xB7\x2E\xB7\xB4\x60\x95",  // 39: "•´`·.·´`•"
    "\x8B\x2E\xB7\xB4\xAF\x60\xB7\x2E\xB7\xB4\x60\xB7\x2E",  // 40: "‹.·´¯`·.·´`·."
    "\x95\xF7\x5E\x76\xB4\xAF\x29",  // 41: "•÷^v´¯)"
    "\x5D\x7C\x49\x7B\x95\x2D\x2D\x2D\x2D\x2D\x2D\xBB",  // 42: "]|I{•------»"
    "\xB4\x29\x5D\xF7\x97",  // 43: "´)]÷—"
    "\xA4\x2E\xB7\xB4\x60\xB7\x2E\xA4",  // 44: "¤.·´`·.¤"
    "\x6F\xBA\xBA\x27\xBA\xBA\x6F\xBA\x2A\xBA\x6F",  // 45: "oºº'ººoº*ºo"
    "\xAB\x2D\x2D\x2D\x2D\x2D\xB4\xAF\x60\x96\x2D\x2D",  // 46: "«-----´¯`–--"
    "\xD7\xB4\xAF\x60\x76\x5E",  // 47: "×´¯`v^"
    "\xB0\xA8\xA8\xB0\xBA\x22\xB0\xA8\xA8\xB0",  // 48: "°¨¨°º"°¨¨°"
    "\x2A\x2A\xB4\xAF\x60\x2A\x2A\xB4\xAF\x60\x2A\x2A",  // 49: "**´¯`**´¯`**"
};
// j, then the plain character and its look-alike glyph
const unsigned char Letras1252[NumeroDeLetras][2] = {
    {0x31, 0xB9},  // 0: "1" -> "¹"
    {0x32, 0xB2},  // 1: "2" -> "²"
    {0x33, 0xB3},  // 2: "3" -> "³"
    {0x34, 0x34},  // 3: "4" -> "4"
    {0x35, 0x35},  // 4: "5" -> "5"
    {0x36, 0x36},  // 5: "6" -> "6"
    {0x37, 0x37},  // 6: "7" -> "7"
    {0x38, 0x38},  // 7: "8" -> "8"
    {0x39, 0x39},  // 8: "9" -> "9"
    {0x30, 0xBA},  // 9: "0" -> "º"
    {0x61, 0xE2},  // 10: "a" -> "â"
    {0x41, 0xC2},  // 11: "A" -> "Â"
    {0x62, 0x62},  // 12: "b" -> "b"
    {0x42, 0xDF},  // 13: "B" -> "ß"
    {0x63, 0xA9},  // 14: "c" -> "©"
    {0x43, 0xC7},  // 15: "C" -> "Ç"
    {0x64, 0x64},  // 16: "d" -> "d"
    {0x44, 0xD0},  // 17: "D" -> "Ð"
    {0x65, 0xE8},  // 18: "e" -> "è"
    {0x45, 0x80},  // 19: "E" -> "€"
    {0x66, 0x83},  // 20: "f" -> "ƒ"
    {0x46, 0x83},  // 21: "F" -> "ƒ"
    {0x67, 0x67},  // 22: "g" -> "g"
    {0x47, 0x47},  // 23: "G" -> "G"
    {0x68, 0x68},  // 24: "h" -> "h"
    {0x48, 0x48},  // 25: "H" -> "H"
    {0x69, 0xEF},  // 26: "i" -> "ï"
    {0x49, 0xCD},  // 27: "I" -> "Í"
    {0x6A, 0x6A},  // 28: "j" -> "j"
    {0x4A, 0x4A},  // 29: "J" -> "J"
    {0x6B, 0x6B},  // 30: "k" -> "k"
    {0x4B, 0x4B},  // 31: "K" -> "K"
    {0x6C, 0xA3},  // 32: "l" -> "£"
    {0x4C, 0xA6},  // 33: "L" -> "¦"
    {0x6D, 0x6D},  // 34: "m" -> "m"
    {0x4D, 0x4D},  // 35: "M" -> "M"
    {0x6E, 0xF1},  // 36: "n" -> "ñ"
    {0x4E, 0xD1},  // 37: "N" -> "Ñ"
    {0xF1, 0xF1},  // 38: "ñ" -> "ñ"
    {0xD1, 0xD1},  // 39: "Ñ" -> "Ñ"
    {0x6F, 0xF3},  // 40: "o" -> "ó"
    {0x4F, 0xD8},  // 41: "O" -> "Ø"
    {0x70, 0xDE},  // 42: "p" -> "Þ"
    {0x50, 0xFE},  // 43: "P" -> "þ"
    {0x71, 0x71},  // 44: "q" -> "q"
    {0x51, 0x51},  // 45: "Q" -> "Q"
    {0x72, 0x72},  // 46: "r" -> "r"
    {0x52, 0x52},  // 47: "R" -> "R"
    {0x73, 0x9A},  // 48: "s" -> "š"
    {0x53, 0xA7},  // 49: "S" -> "§"
    {0x74, 0x86},  // 50: "t" -> "†"
    {0x54, 0x54},  // 51: "T" -> "T"
    {0x75, 0xFB},  // 52: "u" -> "û"
    {0x55, 0xDB},  // 53: "U" -> "Û"
    {0x76, 0x76},  // 54: "v" -> "v"
    {0x56, 0x56},  // 55: "V" -> "V"
    {0x77, 0x77},  // 56: "w" -> "w"
    {0x57, 0x57},  // 57: "W" -> "W"
    {0x78, 0xD7},  // 58: "x" -> "×"
    {0x58, 0xD7},  // 59: "X" -> "×"
    {0x79, 0xFF},  // 60: "y" -> "ÿ"
    {0x59, 0xA5},  // 61: "Y" -> "¥"
    {0x7A, 0x7A},  // 62: "z" -> "z"
    {0x5A, 0x5A},  // 63: "Z" -> "Z"
};
// clang-format on

TablaLetras DecodificarLetras(std::size_t columna)
{
    TablaLetras letras{};
    for (std::size_t j = 0; j < NumeroDeLetras; ++j)
        letras[j] = DesdeWindows1252(Letras1252[j][columna]);
    return letras;
}

// A conversion is a character map: every character runs through the pairs j = 0..63 in order and
// is replaced whenever it equals the "from" side of a pair, comparing as it stands after the earlier
// pairs. The map is built once by running that very loop on every character the tables can touch;
// anything beyond the highest of them maps to itself.
class MapaDeLetras {
public:
    MapaDeLetras(const TablaLetras& desde, const TablaLetras& hacia)
    {
        const char32_t mayor = std::max(*std::max_element(desde.begin(), desde.end()),
                                        *std::max_element(hacia.begin(), hacia.end()));
        mapa_.resize(mayor + 1);
        for (char32_t c = 0; c <= mayor; ++c) {
            char32_t actual = c;
            for (std::size_t j = 0; j < NumeroDeLetras; ++j) {
                if (actual == desde[j])
                    actual = hacia[j];
            }
            mapa_[c] = actual;
        }
    }

    Texto Convertir(VistaTexto texto) const
    {
        Texto resultado(texto.size(), U'\0');
        const std::size_t limite = mapa_.size();
        const char32_t* mapa = mapa_.data();
        std::transform(texto.begin(), texto.end(), resultado.begin(),
                       [=](char32_t c) { return c < limite ? mapa[c] : c; });
        return resultado;
    }

private:
    std::vector<char32_t> mapa_;
};

const MapaDeLetras& MapaATipo2()
{
    static const MapaDeLetras mapa(LetrasTipo1(), LetrasTipo2());
    return mapa;
}

const MapaDeLetras& MapaATipo1()
{
    static const MapaDeLetras mapa(LetrasTipo2(), LetrasTipo1());
    return mapa;
}

} // namespace

const TablaAdornos& AdornosIzq()
{
    static const TablaAdornos tabla = DesdeWindows1252(AdornosIzq1252);
    return tabla;
}

const TablaAdornos& AdornosDer()
{
    static const TablaAdornos tabla = DesdeWindows1252(AdornosDer1252);
    return tabla;
}

const TablaLetras& LetrasTipo1()
{
    static const TablaLetras tabla = DecodificarLetras(0);
    return tabla;
}

const TablaLetras& LetrasTipo2()
{
    static const TablaLetras tabla = DecodificarLetras(1);
    return tabla;
}

std::size_t ElegirAdorno(std::uint64_t semilla)
{
    // splitmix64's finaliser folds all 64 bits of the seed into the generator's 32-bit seed, so that
    // neighbouring clock readings start far apart, at a tenth of what std::seed_seq costs.
    semilla += 0x9E3779B97F4A7C15;
    semilla = (semilla ^ (semilla >> 30)) * 0xBF58476D1CE4E5B9;
    semilla = (semilla ^ (semilla >> 27)) * 0x94D049BB133111EB;
    semilla ^= semilla >> 31;
    std::mt19937 generador(static_cast<std::uint32_t>(semilla ^ (semilla >> 32)));
    // Rejection keeps the draw uniform: the top 2^32 mod 50 values would favour the low indices.
    constexpr std::uint64_t rango = std::uint64_t{std::numeric_limits<std::uint32_t>::max()} + 1;
    constexpr std::uint64_t limite = rango - rango % NumeroDeAdornos;
    std::uint64_t valor = 0;
    do {
        valor = generador();
    } while (valor >= limite);
    return static_cast<std::size_t>(valor % NumeroDeAdornos);
}

std::size_t ElegirAdorno()
{
    const auto ahora = std::chrono::system_clock::now().time_since_epoch();
    return ElegirAdorno(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(ahora).count()));
}

Texto ComponerNick(std::size_t adorno, VistaTexto nick)
{
    if (adorno >= NumeroDeAdornos)
        throw std::out_of_range("ComponerNick: no such ornament pair");
    const Texto& izq = AdornosIzq()[adorno];
    const Texto& der = AdornosDer()[adorno];
    Texto nickAdornado;
    nickAdornado.reserve(izq.size() + nick.size() + der.size() + 2);
    nickAdornado.append(izq).append(1, U' ').append(nick).append(1, U' ').append(der);
    return nickAdornado;
}

Texto ConvertirATipo2(VistaTexto texto)
{
    return MapaATipo2().Convertir(texto);
}

Texto ConvertirATipo1(VistaTexto texto)
{
    return MapaATipo1().Convertir(texto);
}

} // namespace orlaveta
