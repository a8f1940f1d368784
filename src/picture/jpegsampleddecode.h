#pragma once

#include <QByteArray>
#include <QImage>

// Decodes a JPEG stream at full scale, with the same settings as drawing a JPEG image, and
// keeps only the pixels that a nearest-pixel draw into width x height takes: the result equals
// decoding the stream whole and scaling it with DrawNearest, without ever holding the whole
// picture. Raises "JPEG error #%d" as decoding does.
[[nodiscard]] QImage DecodeJpegSampled(const QByteArray& bytes, int width, int height);

class JpegDecompressor;

// The same from a decompressor whose header has been read and whose decoding has not begun.
// scaleDenominator above 1 samples the library's reduced decode instead of the full one: an
// approximation, for the preview only.
[[nodiscard]] QImage DecodeJpegSampled(JpegDecompressor& decompressor, int width, int height,
                                       int scaleDenominator = 1);
