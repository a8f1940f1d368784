#pragma once

#include <QImage>

#include "picture/jpegimage.h"

// A picture already in memory (a pasted one) fitted as a bitmap file is: scaled to fit a box
// of boxWidth by boxHeight, centred on white, returned as a JPEG image of the given quality,
// not yet encoded. Transparent parts show the white box.
[[nodiscard]] TJPEGImage FitBitmapToJpeg(const QImage& source, int boxWidth, int boxHeight,
                                         int quality);
