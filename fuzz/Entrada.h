#pragma once

// What the fuzz targets share: reading their parameters and a text from the fuzzer's bytes, and a
// check that stops the run (libFuzzer then saves the input) when an invariant does not hold.

#include "Texto.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define EXIGIR(condicion)                                                                                              \
    do {                                                                                                               \
        if (!(condicion)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: invariant does not hold: %s\n", __FILE__, __LINE__, #condicion);              \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

// For the targets' own checking code: coverage feedback from its comparisons would steer the
// fuzzer towards the checks rather than the code under test, and slows every input several times.
#define SIN_COBERTURA __attribute__((no_sanitize("coverage")))

namespace orlaveta::fuzz {

// The fuzzer's bytes, consumed from the front: small numbers first, then the rest as a text.
class Entrada {
public:
    Entrada(const std::uint8_t* datos, std::size_t tamano)
        : datos_(datos)
        , tamano_(tamano)
    {
    }

    // 0 once the bytes are used up.
    std::uint8_t Byte() { return tamano_ > 0 ? (--tamano_, *datos_++) : 0; }
    std::uint16_t Doble() { return static_cast<std::uint16_t>(Byte() | Byte() << 8); }

    // The remaining bytes as UTF-8, as text pasted from elsewhere would arrive. Every byte that does
    // not begin a well-formed sequence (a stray continuation byte, a truncated or overlong sequence,
    // an encoded surrogate, anything above U+10FFFF) becomes one U+FFFD, so the text always holds
    // valid characters, exactly as the program's own text does.
    Texto RestoComoUtf8()
    {
        Texto texto;
        std::size_t i = 0;
        while (i < tamano_) {
            const std::uint8_t b = datos_[i];
            std::size_t largo = 0;
            char32_t c = 0;
            char32_t minimo = 0;
            if (b < 0x80) {
                largo = 1, c = b;
            } else if ((b & 0xE0) == 0xC0) {
                largo = 2, c = b & 0x1F, minimo = 0x80;
            } else if ((b & 0xF0) == 0xE0) {
                largo = 3, c = b & 0x0F, minimo = 0x800;
            } else if ((b & 0xF8) == 0xF0) {
                largo = 4, c = b & 0x07, minimo = 0x10000;
            }
            std::size_t k = 1;
            for (; largo > 0 && k < largo && i + k < tamano_ && (datos_[i + k] & 0xC0) == 0x80; ++k)
                c = c << 6 | (datos_[i + k] & 0x3F);
            if (largo == 0 || k < largo || c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
                texto.push_back(U'\uFFFD');
                ++i;
            } else {
                texto.push_back(c);
                i += largo;
            }
        }
        datos_ += tamano_;
        tamano_ = 0;
        return texto;
    }

    const std::uint8_t* Datos() const { return datos_; }
    std::size_t Tamano() const { return tamano_; }

private:
    const std::uint8_t* datos_;
    std::size_t tamano_;
};

} // namespace orlaveta::fuzz
