#pragma once

#include <QImage>

#include "jpegimage.h"

// Draws source into box, scaled with its proportions kept to fit the box and centred, by
// nearest-pixel sampling; box pixels outside the fitted rectangle stay as they are. Raises
// "Floating point division by zero" for a source of no pixels.
void DrawFittedBitmap(QImage& box, const QImage& source);

// A picture already in memory (a pasted one) fitted as a bitmap file is: scaled to fit a box
// of boxWidth by boxHeight, centred on white, returned as a JPEG image of the given quality,
// not yet encoded. Transparent parts show the white box.
[[nodiscard]] TJPEGImage FitBitmapToJpeg(const QImage& source, int boxWidth, int boxHeight,
                                         int quality);
