#include "bitmapreader.h"

#include <QFile>
#include <QIODevice>

#include <bit>
#include <new>

#include "bitmapheader.h"
#include "bitmaprle.h"
#include "fileerrors.h"
#include "pictureerrors.h"
#include "picturelimits.h"
#include "regularfile.h"

namespace {

// One colour channel of a 16- or 32-bit pixel, widened to 8 bits by repeating its bits, so
// that a full field gives 255 and an empty one 0.
class MaskChannel {
 public:
  explicit MaskChannel(std::uint32_t mask)
      : mask_(mask), shift_(mask == 0 ? 0 : std::countr_zero(mask)), bits_(std::popcount(mask)) {}

  [[nodiscard]] std::uint8_t operator()(std::uint32_t pixel) const {
    const std::uint32_t value = (pixel & mask_) >> shift_;
    if (bits_ >= 8) return static_cast<std::uint8_t>(value >> (bits_ - 8));
    std::uint32_t wide = 0;
    for (int filled = 0; bits_ > 0 && filled < 8; filled += bits_) {
      const int left = 8 - bits_ - filled;
      wide |= left >= 0 ? value << left : value >> -left;
    }
    return static_cast<std::uint8_t>(wide);
  }

 private:
  std::uint32_t mask_;
  int shift_;
  int bits_;
};

void PutRgb(std::uint8_t* pixel, QRgb colour) {
  pixel[0] = static_cast<std::uint8_t>(qRed(colour));
  pixel[1] = static_cast<std::uint8_t>(qGreen(colour));
  pixel[2] = static_cast<std::uint8_t>(qBlue(colour));
}

void DecodeIndexedRow(const BitmapHeader& header, const std::uint8_t* source,
                      std::uint8_t* target) {
  const int bits = header.bitCount;
  const unsigned indexMask = (1u << bits) - 1;
  for (int x = 0; x < header.width; ++x) {
    const int bit = x * bits;
    const unsigned index = (source[bit / 8] >> (8 - bits - bit % 8)) & indexMask;
    PutRgb(target + 3 * x, header.Colour(index));
  }
}

void DecodeMaskedRow(const BitmapHeader& header, const std::uint8_t* source, std::uint8_t* target) {
  const MaskChannel red(header.masks[0]);
  const MaskChannel green(header.masks[1]);
  const MaskChannel blue(header.masks[2]);
  const int bytes = header.bitCount / 8;
  for (int x = 0; x < header.width; ++x, source += bytes, target += 3) {
    std::uint32_t pixel = source[0] | (source[1] << 8);
    if (bytes == 4) pixel |= (source[2] << 16) | (std::uint32_t{source[3]} << 24);
    target[0] = red(pixel);
    target[1] = green(pixel);
    target[2] = blue(pixel);
  }
}

void DecodeRgbRow(const BitmapHeader& header, const std::uint8_t* source, std::uint8_t* target) {
  for (int x = 0; x < header.width; ++x, source += 3, target += 3) {
    target[0] = source[2];
    target[1] = source[1];
    target[2] = source[0];
  }
}

void DecodeRows(const BitmapHeader& header, QImage& image) {
  const std::size_t stride = header.pixels.size() / static_cast<std::size_t>(header.height);
  for (int y = 0; y < header.height; ++y) {
    const std::uint8_t* source = header.pixels.data() + stride * static_cast<std::size_t>(y);
    std::uint8_t* target = image.scanLine(header.topDown ? y : header.height - 1 - y);
    if (header.bitCount <= 8)
      DecodeIndexedRow(header, source, target);
    else if (header.bitCount == 24)
      DecodeRgbRow(header, source, target);
    else
      DecodeMaskedRow(header, source, target);
  }
}

}  // namespace

QImage DecodeBitmap(std::span<const std::uint8_t> file) {
  if (file.empty()) return QImage();
  const BitmapHeader header = ReadBitmapHeader(file);
  if (header.width == 0 || header.height == 0) return QImage();
  QImage image(header.width, header.height, QImage::Format_RGB888);
  if (image.isNull()) throw std::bad_alloc();
  if (header.compression == BitmapCompression::Rle8 ||
      header.compression == BitmapCompression::Rle4)
    DecodeBitmapRle(header, image);
  else
    DecodeRows(header, image);
  return image;
}

// The whole file is read rather than mapped: another program truncating a mapped file would
// crash this one.
QImage ReadBitmap(QIODevice& device) {
  const qint64 expected = device.size() - device.pos();
  if (expected > kMaxDecoderMemory) throw EInvalidGraphic();
  const QByteArray bytes = device.readAll();
  // A failed read would otherwise leave a picture decoded from part of the file.
  if (bytes.size() < expected) throw EReadError();
  return DecodeBitmap(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                static_cast<std::size_t>(bytes.size())));
}

QImage ReadBitmapFile(const QString& fileName) {
  QFile file;
  OpenRegularFile(file, fileName);
  return ReadBitmap(file);
}
