#pragma once

// The data compiled from assets/ (see assets/CMakeLists.txt). Each array ends
// with a zero byte not counted in its size.

#include <cstddef>

// The backdrop picture: a JPEG of 1440 x 1220 px.
namespace decorclair
{
extern const unsigned char donnees[];
extern const std::size_t taille;
} // namespace decorclair

// The logo outlines as SVG path data: the icon (a box 100 units high) and the
// wordmark (baseline at y 0, capitals 750 units high).
namespace traceslogo
{
extern const unsigned char icone[];
extern const std::size_t tailleIcone;
extern const unsigned char mot[];
extern const std::size_t tailleMot;
} // namespace traceslogo
