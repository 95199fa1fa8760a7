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
        for (std::size_t i = 0; i < tamano_;) {
            char32_t c = 0;
            const std::size_t largo = SecuenciaUtf8(datos_ + i, tamano_ - i, c);
            texto.push_back(largo > 0 ? c : U'\uFFFD');
            i += largo > 0 ? largo : 1;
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
