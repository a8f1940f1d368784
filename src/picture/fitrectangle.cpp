#include "picture/fitrectangle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "picture/pictureerrors.h"

static_assert(std::numeric_limits<long double>::digits == 64,
              "the fit needs long double with a 64-bit significand (x87 extended)");

namespace {

// The program never leaves the default rounding mode (to nearest, ties to even), so llrint
// rounds a value exactly halfway to the even neighbour.
[[nodiscard]] long long RoundHalfEven(long double value) { return std::llrint(value); }

[[nodiscard]] int HalfOfDifference(long long box, long long side) {
  return static_cast<int>(std::llabs(box - side) / 2);
}

}  // namespace

QRect FitRectangle(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight) {
  if (sourceWidth == 0 || sourceHeight == 0) throw EZeroDivide();
  const long double qx = static_cast<long double>(boxWidth) / sourceWidth;
  const long double qy = static_cast<long double>(boxHeight) / sourceHeight;
  const double factor = static_cast<double>(std::min(qx, qy));
  const long long newWidth = RoundHalfEven(static_cast<long double>(sourceWidth) * factor);
  const long long newHeight = RoundHalfEven(static_cast<long double>(sourceHeight) * factor);
  return QRect(HalfOfDifference(boxWidth, newWidth), HalfOfDifference(boxHeight, newHeight),
               static_cast<int>(newWidth), static_cast<int>(newHeight));
}
