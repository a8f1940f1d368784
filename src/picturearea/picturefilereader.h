#pragma once

#include <QString>

#include "jpegimage.h"

// The text for a file whose extension names no graphic kind the picture loader knows.
[[nodiscard]] QString UnknownPictureExtension(const QString& extension);

// Loads a picture file into a new graphic of the kind its extension names (compared without
// regard to case): "jpg" and "jpeg" give a JPEG image, whose header is read at once. The image
// area holds JPEG graphics only, so every other extension raises "Unknown picture file
// extension (.%s)". Then as TJPEGImage::LoadFromFile.
[[nodiscard]] TJPEGImage LoadPictureFile(const QString& path);
