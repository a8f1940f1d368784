#pragma once

#include <QString>

#include "picture/jpegimage.h"

// Reads a JPEG (.jpg, .jpeg) or bitmap (.bmp) file, chosen by the name's extension alone,
// scales it to fit a box of boxWidth by boxHeight with its proportions kept, centres it on
// white and returns the box as a JPEG image of the given quality, not yet encoded. Any other
// extension gives an empty image without opening the file. A JPEG file whose data ends early
// is drawn with the rest filled in grey, or, with refuseDamaged, fails as "JPEG error #%d".
[[nodiscard]] TJPEGImage FitPictureToJpeg(const QString& fileName, int boxWidth, int boxHeight,
                                          int quality, bool refuseDamaged = false);
