#pragma once

#include <QImage>

#include "picture/bitmapheader.h"

class DeviceBytes;

// Decodes the run-length compressed pixels (4 or 8 bits) of file into result (RGB, 8 bits a
// channel) as a nearest-pixel draw of the whole picture into result's size takes them. The
// codes can only be decoded in order, so all of them are, read a piece at a time, but only
// the rows and columns taken are kept. Pixels the stream leaves out (a skip, an early end of
// line, an early end of the data) take the colour table's first entry; pixels past the right
// edge are dropped. Pixels below the last row or a skip out of the picture raise "Bitmap
// image is not valid", whatever result's size; the stream is never read past its end.
void ReadBitmapRleSampled(const BitmapHeader& header, DeviceBytes& file, QImage& result);
