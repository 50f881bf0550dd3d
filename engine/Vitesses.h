#pragma once

// Note lengths of the dip cycle, shared by the engine and the editor.

namespace ondara
{

inline constexpr const char* NOMS_VITESSES[5] = { "1/1", "1/2", "1/4", "1/8", "1/16" };

// Quarter notes per dip cycle; triplets fit three dips where there were two.
inline double noiresParCycle (int vitesse, bool ternaire) noexcept
{
    static constexpr double NOIRES[5] = { 4.0, 2.0, 1.0, 0.5, 0.25 };
    const int i = vitesse < 0 ? 0 : (vitesse > 4 ? 4 : vitesse);
    const double n = NOIRES[i];
    return ternaire ? n * 2.0 / 3.0 : n;
}

} // namespace ondara
