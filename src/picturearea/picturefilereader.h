#pragma once

#include <QString>

#include "picture/jpegimage.h"

// The text for a file whose extension names no graphic kind the picture reader knows.
[[nodiscard]] QString UnknownPictureExtension(const QString& extension);

// Reads a picture file into a new graphic of the kind its extension names (compared without
// regard to case): "jpg" and "jpeg" give a JPEG image, which loads the file itself
// (TJPEGImage::LoadFromFile, its header read at once). The image area holds JPEG graphics
// only, so every other extension raises "Unknown picture file extension (.%s)".
[[nodiscard]] TJPEGImage ReadPictureFile(const QString& path);
