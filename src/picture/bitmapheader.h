#pragma once

#include <QtGui/qrgb.h>
#include <QList>

#include <array>
#include <cstdint>

class DeviceBytes;

// How the pixel rows of a bitmap file are stored.
enum class BitmapCompression { None, Rle8, Rle4, BitFields };

// The parts of a bitmap file's headers that decoding needs, checked against each other and
// against the file's size.
struct BitmapHeader {
  int width = 0;
  int height = 0;
  bool topDown = false;
  int bitCount = 0;
  BitmapCompression compression = BitmapCompression::None;
  QList<QRgb> colours;                 // the colour table, for 8 bits per pixel or fewer
  std::array<std::uint32_t, 3> masks;  // red, green, blue, for 16 and 32 bits per pixel
  // Where the pixel data starts in the file, and its length: every uncompressed row, or the
  // run-length codes as far as the file holds them.
  qint64 pixelOffset = 0;
  qint64 pixelBytes = 0;

  [[nodiscard]] bool RunLength() const {
    return compression == BitmapCompression::Rle8 || compression == BitmapCompression::Rle4;
  }
  // The bytes of one uncompressed row, padded to four.
  [[nodiscard]] qint64 Stride() const {
    return (static_cast<qint64>(width) * bitCount + 31) / 32 * 4;
  }
  // A damaged file may hold indices past its colour table; such a pixel takes the table's
  // first entry, as pixels that a run-length stream leaves out do.
  [[nodiscard]] QRgb Colour(unsigned index) const {
    return colours.value(index < static_cast<unsigned>(colours.size()) ? index : 0);
  }
};

// Reads and validates the file header ("BM"), the core (12-byte) or information (40 bytes or
// more) header, the bit-field masks and the colour table of a bitmap file of at least one
// byte, reading only those. Nothing is allocated from a number in the file before it has been
// checked. Raises "Stream read error" when the file is shorter than the headers, the colour
// table or the uncompressed pixel rows that they announce (decided from its size, before any
// row is read), and "Bitmap image is not valid" for any other header it cannot use, also for
// run-length data far too short for the pixels it claims.
[[nodiscard]] BitmapHeader ReadBitmapHeader(DeviceBytes& file);
