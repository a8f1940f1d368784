#include "picture/bitmaprows.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "picture/devicebytes.h"
#include "picture/nearestsampling.h"

namespace {

// The most bytes of a row held at a time: a whole row of a photo, a piece of a row of millions
// of pixels.
constexpr qint64 kPieceBytes = 64 * 1024;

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

// Turns one stored pixel into red, green and blue.
class PixelConverter {
 public:
  explicit PixelConverter(const BitmapHeader& header)
      : header_(header),
        red_(header.masks[0]),
        green_(header.masks[1]),
        blue_(header.masks[2]),
        bits_(header.bitCount) {}

  // The bytes of column x within its row, from the first to one past the last.
  [[nodiscard]] qint64 FirstByte(int x) const { return static_cast<qint64>(x) * bits_ / 8; }
  [[nodiscard]] qint64 EndByte(int x) const { return (static_cast<qint64>(x + 1) * bits_ + 7) / 8; }

  // pixel points at FirstByte(x) of the row.
  void operator()(const std::uint8_t* pixel, int x, std::uint8_t* target) const {
    if (bits_ <= 8) {
      const int shift = 8 - bits_ - static_cast<int>(static_cast<qint64>(x) * bits_ % 8);
      const QRgb colour = header_.Colour((pixel[0] >> shift) & ((1u << bits_) - 1));
      target[0] = static_cast<std::uint8_t>(qRed(colour));
      target[1] = static_cast<std::uint8_t>(qGreen(colour));
      target[2] = static_cast<std::uint8_t>(qBlue(colour));
    } else if (bits_ == 24) {
      target[0] = pixel[2];
      target[1] = pixel[1];
      target[2] = pixel[0];
    } else {
      std::uint32_t value = pixel[0] | (pixel[1] << 8);
      if (bits_ == 32) value |= (pixel[2] << 16) | (std::uint32_t{pixel[3]} << 24);
      target[0] = red_(value);
      target[1] = green_(value);
      target[2] = blue_(value);
    }
  }

 private:
  const BitmapHeader& header_;
  MaskChannel red_;
  MaskChannel green_;
  MaskChannel blue_;
  int bits_;
};

// The bytes of one row, read a piece at a time as the columns taken need them.
class RowPieces {
 public:
  RowPieces(DeviceBytes& file, qint64 rowBytes)
      : file_(file),
        rowBytes_(rowBytes),
        piece_(static_cast<std::size_t>(std::min(rowBytes, kPieceBytes))) {}

  void StartRow(qint64 offset) {
    rowOffset_ = offset;
    pieceStart_ = pieceEnd_ = 0;
  }

  // The bytes first to end (exclusive) of the row, which hold one pixel.
  [[nodiscard]] const std::uint8_t* Bytes(qint64 first, qint64 end) {
    if (first < pieceStart_ || end > pieceEnd_) {
      pieceStart_ = first;
      pieceEnd_ = std::min(first + static_cast<qint64>(piece_.size()), rowBytes_);
      file_.Read(rowOffset_ + first,
                 std::span(piece_).first(static_cast<std::size_t>(pieceEnd_ - first)));
    }
    return piece_.data() + (first - pieceStart_);
  }

 private:
  DeviceBytes& file_;
  qint64 rowBytes_;  // without the padding, which is never read
  std::vector<std::uint8_t> piece_;
  qint64 rowOffset_ = 0;
  qint64 pieceStart_ = 0;
  qint64 pieceEnd_ = 0;
};

}  // namespace

void ReadBitmapRowsSampled(const BitmapHeader& header, DeviceBytes& file, QImage& result) {
  const std::vector<int> columns = NearestSourceIndices(result.width(), header.width);
  const std::vector<int> rows = NearestSourceIndices(result.height(), header.height);
  const PixelConverter convert(header);
  RowPieces pieces(file, convert.EndByte(header.width - 1));
  const int height = result.height();
  const std::size_t rowBytes = static_cast<std::size_t>(result.width()) * 3;
  // A bottom-up file holds the picture's bottom row first.
  const auto resultRow = [&](int i) { return header.topDown ? i : height - 1 - i; };
  for (int i = 0; i < height; ++i) {
    const int y = resultRow(i);
    std::uint8_t* target = result.scanLine(y);
    if (i > 0 && rows[y] == rows[resultRow(i - 1)]) {
      std::copy_n(result.constScanLine(resultRow(i - 1)), rowBytes, target);
      continue;
    }
    const int fileRow = header.topDown ? rows[y] : header.height - 1 - rows[y];
    pieces.StartRow(header.pixelOffset + header.Stride() * fileRow);
    for (int x = 0; x < result.width(); ++x) {
      const int column = columns[x];
      convert(pieces.Bytes(convert.FirstByte(column), convert.EndByte(column)), column,
              target + 3 * x);
    }
  }
}
