#include "Windows1252.h"

#include <array>

namespace orlaveta {

namespace {

// 80 to 9F are where Windows-1252 differs from Latin-1; everything else is the same code point.
// clang-format off
constexpr std::array<char32_t, 32> De80A9F = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87: € . ‚ ƒ „ … † ‡
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F: ˆ ‰ Š ‹ Œ . Ž .
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97: . ‘ ’ “ ” • – —
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F: ˜ ™ š › œ . ž Ÿ
};
// clang-format on

} // namespace

char32_t DesdeWindows1252(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return De80A9F[byte - 0x80];
    return byte;
}

Texto DesdeWindows1252(std::string_view bytes)
{
    Texto texto;
    texto.reserve(bytes.size());
    for (const char b : bytes)
        texto.push_back(DesdeWindows1252(static_cast<unsigned char>(b)));
    return texto;
}

} // namespace orlaveta
