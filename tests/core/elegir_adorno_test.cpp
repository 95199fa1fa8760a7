// The draw of an ornament pair: always a valid index, uniform over the 50 pairs, and a pure function
// of its seed.

#include "Adornos.h"

#include "Fila.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>

namespace {

using orlaveta::ElegirAdorno;
using orlaveta::NumeroDeAdornos;

constexpr std::size_t Sorteos = 100'000;

// Upper 1e-6 quantile of the chi-square distribution with 49 degrees of freedom: a fair draw gives a
// larger statistic less than once in a million runs. Obtained by bisection on the closed form of the
// upper tail for odd degrees of freedom, Q(x) = erfc(sqrt(x/2)) + sqrt(2/pi) e^(-x/2) sum_{j=1..24}
// x^((2j-1)/2) / (1*3*...*(2j-1)), and confirmed with a continued fraction of the incomplete gamma
// function: Q(111.1359) = 1.0e-6, Q(111.14) = 9.988e-7.
constexpr double CotaChiCuadrado = 111.14;

struct Fuente : orlaveta::pruebas::Fila {
    std::size_t (*sortear)(std::size_t n);
};

class ReparticionTest : public testing::TestWithParam<Fuente> { };

TEST_P(ReparticionTest, CadaIndiceSaleYLaReparticionEsUniforme)
{
    std::array<std::size_t, NumeroDeAdornos> veces {};
    for (std::size_t n = 0; n < Sorteos; ++n) {
        const std::size_t i = GetParam().sortear(n);
        ASSERT_LT(i, NumeroDeAdornos) << "draw " << n;
        ++veces[i];
    }
    const double esperado = static_cast<double>(Sorteos) / NumeroDeAdornos;
    double chiCuadrado = 0;
    for (std::size_t i = 0; i < NumeroDeAdornos; ++i) {
        EXPECT_GT(veces[i], 0u) << "pair " << i << " never drawn";
        const double diferencia = static_cast<double>(veces[i]) - esperado;
        chiCuadrado += diferencia * diferencia / esperado;
    }
    RecordProperty("chi_cuadrado", std::to_string(chiCuadrado));
    EXPECT_LT(chiCuadrado, CotaChiCuadrado);
}

// The program's own draw, seeded from the clock at each call; then seeds as a clock gives them, one
// nanosecond apart, and seeds that differ only above the low 32 bits.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Fuentes, ReparticionTest, testing::Values(
    Fuente{"Reloj",                [](std::size_t) { return ElegirAdorno(); }},
    Fuente{"SemillasConsecutivas", [](std::size_t n) { return ElegirAdorno(1'700'000'000'000'000'000 + n); }},
    Fuente{"SemillasAltas",        [](std::size_t n) { return ElegirAdorno(std::uint64_t{n} << 32); }}),
    testing::PrintToStringParamName());
// clang-format on

TEST(ElegirAdornoConSemilla, LaMismaSemillaDaElMismoPar)
{
    for (const std::uint64_t semilla :
        {std::uint64_t {0}, std::uint64_t {1}, std::uint64_t {42}, std::uint64_t {0xFFFF'FFFF}, std::uint64_t {1} << 32,
            std::uint64_t {1'700'000'000'123'456'789}, ~std::uint64_t {0}}) {
        const std::size_t primero = ElegirAdorno(semilla);
        EXPECT_LT(primero, NumeroDeAdornos);
        for (int vez = 0; vez < 3; ++vez)
            EXPECT_EQ(ElegirAdorno(semilla), primero) << "seed " << semilla;
    }
}

// Neighbouring seeds (two presses a few nanoseconds apart) must not give the same pair more often than
// chance: with 50 pairs about 1 in 50 neighbours agree, 20 of 1000 on average; 60 is more than eight
// standard deviations above that.
TEST(ElegirAdornoConSemilla, SemillasVecinasDanParesDistintos)
{
    std::set<std::size_t> distintos;
    int coincidencias = 0;
    for (std::uint64_t semilla = 1'000'000; semilla < 1'001'000; ++semilla) {
        distintos.insert(ElegirAdorno(semilla));
        if (ElegirAdorno(semilla) == ElegirAdorno(semilla + 1))
            ++coincidencias;
    }
    EXPECT_EQ(distintos.size(), NumeroDeAdornos);
    EXPECT_LT(coincidencias, 60);
}

} // namespace
