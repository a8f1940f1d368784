#pragma once

#include <QFont>

// The window font and the scaling of the window description (the main window's fixed set-up,
// see TForm1). The description places its controls for 96 pixels per inch and a font whose text
// height, measured on the digit 0, is 13 pixels.
struct WindowFont {
  static constexpr int kDesignedPixelsPerInch = 96;
  static constexpr int kDesignedPixelSize = 11;
  static constexpr int kDesignedTextHeight = 13;

  // A sans font of 11 pixels at 96 pixels per inch, scaled for other densities; among the
  // nearest pixel sizes it takes one whose text height is the designed one at that density.
  [[nodiscard]] static QFont Choose(int pixelsPerInch);

  [[nodiscard]] static int TextHeight(const QFont& font);

  // Positions and sizes are multiplied by this: 1 when the measured height is the designed one.
  [[nodiscard]] static double LayoutScale(const QFont& font);
};
