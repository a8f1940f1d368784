#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

#include "picture/bitmapheader.h"
#include "picture/devicebytes.h"

class QIODevice;

// A bitmap file on a device: the OS/2 core header or a Windows information header, 1, 4, 8,
// 16, 24 or 32 bits per pixel, colour tables, bit-field masks, run-length compression of 4 and
// 8 bits, rows bottom-up or top-down. Its headers are read and checked when the reader is
// made; its pixels are read from the device when they are asked for, at the size they are
// drawn at, so that a large file is never held whole. A zero-length file is a picture of
// 0 x 0. Raises "Stream read error" (the file ends before what its headers announce, or the
// device fails) and "Bitmap image is not valid".
class BitmapReader {
 public:
  // The file from the device's position on; the device must outlive the reader.
  explicit BitmapReader(QIODevice& device);

  [[nodiscard]] int Width() const { return header_ ? header_->width : 0; }
  [[nodiscard]] int Height() const { return header_ ? header_->height : 0; }

  // The picture scaled to width x height by nearest-pixel sampling, RGB with 8 bits a channel:
  // exactly what drawing the whole picture with DrawNearest into that size gives. An
  // uncompressed file is read only at the rows and pixels taken, and not at all for a size of
  // no pixels; run-length codes are decoded whole, so that damage raises as it does for the
  // whole picture. A picture of no pixels gives a null image.
  [[nodiscard]] QImage ReadSampled(int width, int height);

 private:
  DeviceBytes file_;
  std::optional<BitmapHeader> header_;  // none for a zero-length file
};

// The whole picture of the bitmap file at fileName. Raises also "Cannot open file %s"; only
// a regular file is opened (see OpenRegularFile).
[[nodiscard]] QImage ReadBitmapFile(const QString& fileName);

// The same for the bitmap file in device, from its position on.
[[nodiscard]] QImage ReadBitmap(QIODevice& device);

// The same for the whole content of a bitmap file.
[[nodiscard]] QImage DecodeBitmap(std::span<const std::uint8_t> file);
