#include "bitmaprle.h"

#include <QColor>

#include "pictureerrors.h"

namespace {

// Escape codes that follow a zero count.
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

class RleCanvas {
 public:
  RleCanvas(const BitmapHeader& header, QImage& image) : header_(header), image_(image) {}

  // Pixels may only be written into the picture's rows.
  void ClaimRow() const {
    if (y_ >= image_.height()) throw EInvalidGraphic();
  }

  // Drops pixels past the right edge: ImageMagick writes the padding of its rows as pixels.
  void Put(unsigned index) {
    if (x_ >= image_.width()) return;
    const int row = header_.topDown ? y_ : image_.height() - 1 - y_;
    const QRgb colour = header_.Colour(index);
    std::uint8_t* pixel = image_.scanLine(row) + 3 * x_;
    pixel[0] = static_cast<std::uint8_t>(qRed(colour));
    pixel[1] = static_cast<std::uint8_t>(qGreen(colour));
    pixel[2] = static_cast<std::uint8_t>(qBlue(colour));
    ++x_;
  }

  void EndLine() {
    x_ = 0;
    ++y_;
  }

  void Skip(int dx, int dy) {
    if (x_ + dx > image_.width() || y_ + dy > image_.height()) throw EInvalidGraphic();
    x_ += dx;
    y_ += dy;
  }

 private:
  const BitmapHeader& header_;
  QImage& image_;
  int x_ = 0;
  int y_ = 0;
};

}  // namespace

void DecodeBitmapRle(const BitmapHeader& header, QImage& image) {
  image.fill(QColor(header.Colour(0)));
  const bool nibbles = header.compression == BitmapCompression::Rle4;
  const std::span<const std::uint8_t> data = header.pixels;
  RleCanvas canvas(header, image);
  std::size_t at = 0;
  while (at + 2 <= data.size()) {
    const int count = data[at];
    const std::uint8_t value = data[at + 1];
    at += 2;
    if (count > 0) {
      canvas.ClaimRow();
      for (int i = 0; i < count; ++i)
        canvas.Put(nibbles ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
    } else if (value == kEndOfLine) {
      canvas.EndLine();
    } else if (value == kEndOfBitmap) {
      return;
    } else if (value == kDelta) {
      if (at + 2 > data.size()) return;
      canvas.Skip(data[at], data[at + 1]);
      at += 2;
    } else {
      // A copy of value pixels, padded to a 16-bit boundary.
      const std::size_t bytes = nibbles ? (value + 1u) / 2 : value;
      if (at + bytes > data.size()) return;
      canvas.ClaimRow();
      for (int i = 0; i < value; ++i) {
        const std::uint8_t byte = data[at + (nibbles ? i / 2 : i)];
        canvas.Put(nibbles ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
      }
      at += (bytes + 1) & ~std::size_t{1};
    }
  }
}
