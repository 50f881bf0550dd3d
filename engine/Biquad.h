#pragma once

// One second-order filter section in double precision, transposed direct form II,
// with the Butterworth low-pass and high-pass designs used by the detector and the
// band split.

#include <algorithm>
#include <cmath>

namespace ondara
{

struct Biquad
{
    // Coefficients already divided by a0; a fresh section passes its input unchanged.
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double s1 = 0.0;
    double s2 = 0.0;

    double traiter (double x) noexcept
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    void effacer() noexcept
    {
        s1 = 0.0;
        s2 = 0.0;
    }

    bool etatFini() const noexcept { return std::isfinite (s1) && std::isfinite (s2); }

    // The designs leave the state alone, so that an edge can move while sound runs through.
    void passeBas (double frequence, double taux) noexcept { concevoir (frequence, taux, false); }
    void passeHaut (double frequence, double taux) noexcept { concevoir (frequence, taux, true); }

private:
    void concevoir (double frequence, double taux, bool haut) noexcept
    {
        // Kept clear of Nyquist, where the design stops being a filter.
        const double f = std::min (frequence, 0.45 * taux);
        const double w = 2.0 * 3.14159265358979323846 * f / taux;
        const double cosW = std::cos (w);
        const double alpha = std::sin (w) / std::sqrt (2.0);
        const double a0 = 1.0 + alpha;

        if (haut)
        {
            b0 = (1.0 + cosW) / 2.0 / a0;
            b1 = -(1.0 + cosW) / a0;
        }
        else
        {
            b0 = (1.0 - cosW) / 2.0 / a0;
            b1 = (1.0 - cosW) / a0;
        }

        b2 = b0;
        a1 = -2.0 * cosW / a0;
        a2 = (1.0 - alpha) / a0;
    }
};

} // namespace ondara
