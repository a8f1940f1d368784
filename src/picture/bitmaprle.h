#pragma once

#include <QImage>

#include "bitmapheader.h"

// Decodes run-length compressed pixels (4 or 8 bits) into image, which has the header's size.
// Pixels the stream leaves out (a skip, an early end of line, an early end of the data) take
// the colour table's first entry; pixels past the right edge are dropped. Pixels below the
// last row or a skip out of the picture raise "Bitmap image is not valid"; the stream is never
// read past its end.
void DecodeBitmapRle(const BitmapHeader& header, QImage& image);
