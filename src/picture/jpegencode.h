#pragma once

#include <QByteArray>
#include <QImage>

// Encodes a bitmap in the stored picture format: baseline JFIF 1.01 (aspect ratio 1:1, no
// thumbnail), 3 components YCbCr with Y 2x2 and Cb, Cr 1x1, the standard quantisation tables
// scaled for quality (1..100) with baseline forced, the standard Huffman tables, the
// floating-point DCT, one interleaved scan, no restart or other markers. A bitmap of width or
// height 0 gives no bytes. Raises "JPEG error #%d" when the library refuses the bitmap.
[[nodiscard]] QByteArray EncodeJpeg(const QImage& bitmap, int quality);
