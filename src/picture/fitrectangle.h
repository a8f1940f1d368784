#pragma once

#include <QRect>

// Where a source of sourceWidth x sourceHeight lands when it is scaled, proportions kept, to
// fit a box of boxWidth x boxHeight and centred in it. The quotients are taken in extended
// precision, the factor is kept as a double, the products are taken in extended precision and
// rounded half to even; left and top are half the leftover, rounded down. Stored pictures were
// made with exactly this arithmetic, so it must not change. Raises "Floating point division by
// zero" for a source of width or height 0.
[[nodiscard]] QRect FitRectangle(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight);
