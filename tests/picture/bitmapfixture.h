#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>

// Bitmap files written byte by byte for the reader's tests, and ImageMagick's reading of a
// file as the independent reference.

struct BitmapFixtureForm {
  int headerSize = 40;  // 12 (core), 40, 52, 56, 108 or 124
  int bitCount = 24;
  int compression = 0;  // the value the file stores: 0 none, 1 RLE8, 2 RLE4, 3 bit fields
  bool topDown = false;
  int coloursUsed = 0;  // 0: the full table for 8 bits or fewer
  std::array<std::uint32_t, 3> masks{};
};

// The file for form with width x height and the given pixel data (rows already padded, or a
// run-length stream). The colour table holds distinct made-up colours.
[[nodiscard]] QByteArray BitmapFixtureFile(const BitmapFixtureForm& form, int width, int height,
                                           const QByteArray& pixels);

// Uncompressed rows of made-up pixels for form, each index inside the colour table.
[[nodiscard]] QByteArray BitmapFixtureRows(const BitmapFixtureForm& form, int width, int height);

// ImageMagick's reading of the picture file at path: RGB, 8 bits per channel, rows without
// padding. Records a test failure when ImageMagick fails.
[[nodiscard]] QByteArray MagickRgb(const QString& path);

// The RGB bytes of image, rows without padding, as ImageMagick's "rgb:" output lays them out.
[[nodiscard]] QByteArray RgbBytes(const QImage& image);
