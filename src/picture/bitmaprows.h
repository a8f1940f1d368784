#pragma once

#include <QImage>

#include "picture/bitmapheader.h"

class DeviceBytes;

// Reads the uncompressed pixels of file into result (RGB, 8 bits a channel) as a nearest-pixel
// draw of the whole picture into result's size takes them: only the rows taken, each once and
// in the order the file holds them, and of each row only the bytes of the pixels taken, which
// alone are converted. So the work and the memory follow result's size, not the picture's.
void ReadBitmapRowsSampled(const BitmapHeader& header, DeviceBytes& file, QImage& result);
