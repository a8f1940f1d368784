#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// The width and height in the header of a JPEG stream. Raises "JPEG error #%d" when the header
// is rejected or claims more pixels than any decode accepts.
[[nodiscard]] QSize ReadJpegSize(const QByteArray& bytes);

// Decodes a JPEG stream whole, at full size, with the drawing settings, into a
// QImage::Format_RGB888 bitmap. Raises "JPEG error #%d" as ReadJpegSize does and for damage in
// the data that the library cannot pass over.
[[nodiscard]] QImage DecodeJpeg(const QByteArray& bytes);
