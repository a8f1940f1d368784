#pragma once

#include <QByteArray>

// Whether bytes have the marker layout of the stored picture format for a picture of width by
// height: SOI; the 16-byte JFIF APP0 (version 1.01, aspect ratio 1:1, no thumbnail); two
// quantisation tables; a baseline frame of three 8-bit components; four Huffman tables; one
// scan; and EOI as the last two bytes. The entropy-coded data is not looked at: decode it to
// know it is whole. A file that passes is a record's picture already (an exported one), and
// storing it as it is keeps it byte for byte.
[[nodiscard]] bool HasStoredPictureLayout(const QByteArray& bytes, int width, int height);
