#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QtMath>

// The windows are designed in pixels for a font whose line is 13 pixels high; every position and
// size follows the real line height of the window's font.
class Escala {
public:
    Escala() = default;
    explicit Escala(const QFont& fuente)
        : factor_(QFontMetrics(fuente).height() / 13.0)
    {
    }

    int operator()(int longitud) const { return qRound(longitud * factor_); }

private:
    double factor_ = 1.0;
};
