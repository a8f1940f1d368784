#pragma once

#include <QImage>

// The load button's picture: 32 by 16 pixels with a 16-entry colour table, two 16 by 16
// images side by side (enabled left, disabled right), olive in the bottom-left corner of each.
[[nodiscard]] QImage LoadButtonGlyph();
