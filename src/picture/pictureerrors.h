#pragma once

#include "base/exception.h"

// A bitmap file that is not one of the forms the reader knows, or whose header contradicts
// itself or the file.
class EInvalidGraphic : public Exception {
 public:
  EInvalidGraphic() : Exception(QStringLiteral("Bitmap image is not valid")) {}
  [[nodiscard]] const char* ClassName() const noexcept override { return "EInvalidGraphic"; }
};

// Scaling a picture of width or height 0 divides by zero.
class EZeroDivide : public Exception {
 public:
  EZeroDivide() : Exception(QStringLiteral("Floating point division by zero")) {}
  [[nodiscard]] const char* ClassName() const noexcept override { return "EZeroDivide"; }
};
