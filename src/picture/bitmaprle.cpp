#include "picture/bitmaprle.h"

#include <QColor>

#include <algorithm>
#include <vector>

#include "picture/devicebytes.h"
#include "picture/nearestsampling.h"
#include "picture/pictureerrors.h"

namespace {

// Escape codes that follow a zero count.
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

constexpr std::size_t kPieceBytes = 64 * 1024;

// The codes, read from the file a piece at a time.
class RleCodes {
 public:
  RleCodes(DeviceBytes& file, qint64 offset, qint64 length)
      : file_(file), next_(offset), end_(offset + length), piece_(kPieceBytes) {}

  // The next count bytes (at most 256), or null when fewer are left.
  [[nodiscard]] const std::uint8_t* Take(std::size_t count) {
    if (held_ - at_ < count) {
      if (static_cast<qint64>(held_ - at_) + (end_ - next_) < static_cast<qint64>(count))
        return nullptr;
      held_ = static_cast<std::size_t>(std::copy(piece_.begin() + static_cast<qsizetype>(at_),
                                                 piece_.begin() + static_cast<qsizetype>(held_),
                                                 piece_.begin()) -
                                       piece_.begin());
      at_ = 0;
      const auto more = static_cast<std::size_t>(
          std::min(end_ - next_, static_cast<qint64>(piece_.size() - held_)));
      file_.Read(next_, std::span(piece_).subspan(held_, more));
      next_ += static_cast<qint64>(more);
      held_ += more;
    }
    const std::uint8_t* bytes = piece_.data() + at_;
    at_ += count;
    return bytes;
  }

 private:
  DeviceBytes& file_;
  qint64 next_;  // the file offset of the first byte not yet read
  qint64 end_;
  std::vector<std::uint8_t> piece_;
  std::size_t at_ = 0;  // the first byte of piece_ not yet taken
  std::size_t held_ = 0;
};

// Where the decoded pixels go: the picture's rows in the order the stream fills them, of which
// only the columns of the rows that result takes are kept.
class RleCanvas {
 public:
  RleCanvas(const BitmapHeader& header, QImage& result)
      : header_(header),
        result_(result),
        columns_(NearestSourceIndices(result.width(), header.width)),
        rows_(NearestSourceIndices(result.height(), header.height)),
        kept_(columns_.size()) {
    result_.fill(QColor(header.Colour(0)));
    StartRow();
  }

  // Pixels may only be written into the picture's rows.
  void ClaimRow() const {
    if (y_ >= header_.height) throw EInvalidGraphic();
  }

  // count pixels from the current one on, the one at offset i of index indexAt(i). Drops
  // pixels past the right edge: ImageMagick writes the padding of its rows as pixels.
  template <class IndexAt>
  void Put(int count, IndexAt indexAt) {
    const int end = std::min(x_ + count, header_.width);
    if (rowTaken_) {
      for (; column_ < columns_.size() && columns_[column_] < end; ++column_)
        kept_[column_] = indexAt(columns_[column_] - x_);
    }
    x_ = end;
  }

  void EndLine() {
    FinishRow();
    x_ = 0;
    // Past the last row every claim and every skip fails; a file of gigabytes of line ends must
    // not count on past what an int holds.
    if (y_ <= header_.height) ++y_;
    StartRow();
  }

  void Skip(int dx, int dy) {
    if (x_ + dx > header_.width || y_ + dy > header_.height) throw EInvalidGraphic();
    if (dy > 0) FinishRow();
    x_ += dx;
    y_ += dy;
    if (dy > 0) StartRow();
    while (column_ < columns_.size() && columns_[column_] < x_) ++column_;
  }

  // The stream has ended: the row it was filling is complete.
  void Finish() { FinishRow(); }

 private:
  // The result rows that take the row being filled, if any; its pixels start out as the first
  // entry, as every pixel left out does.
  void StartRow() {
    const int pictureRow = header_.topDown ? y_ : header_.height - 1 - y_;
    const auto [first, last] = std::equal_range(rows_.begin(), rows_.end(), pictureRow);
    firstRow_ = static_cast<int>(first - rows_.begin());
    lastRow_ = static_cast<int>(last - rows_.begin());
    rowTaken_ = y_ < header_.height && firstRow_ < lastRow_;
    if (!rowTaken_) return;
    std::fill(kept_.begin(), kept_.end(), 0);
    column_ = static_cast<std::size_t>(std::lower_bound(columns_.begin(), columns_.end(), x_) -
                                       columns_.begin());
  }

  void FinishRow() {
    if (!rowTaken_) return;
    std::uint8_t* target = result_.scanLine(firstRow_);
    for (std::size_t x = 0; x < kept_.size(); ++x) {
      const QRgb colour = header_.Colour(kept_[x]);
      target[3 * x] = static_cast<std::uint8_t>(qRed(colour));
      target[3 * x + 1] = static_cast<std::uint8_t>(qGreen(colour));
      target[3 * x + 2] = static_cast<std::uint8_t>(qBlue(colour));
    }
    for (int y = firstRow_ + 1; y < lastRow_; ++y)
      std::copy_n(target, 3 * kept_.size(), result_.scanLine(y));
    rowTaken_ = false;
  }

  const BitmapHeader& header_;
  QImage& result_;
  std::vector<int> columns_;
  std::vector<int> rows_;
  std::vector<std::uint8_t> kept_;  // the colour index of each column taken, in the row
  int x_ = 0;
  int y_ = 0;  // rows in the order the stream fills them
  bool rowTaken_ = false;
  int firstRow_ = 0;  // the result rows that take it
  int lastRow_ = 0;
  std::size_t column_ = 0;  // the first column taken at or right of x_
};

std::uint8_t Nibble(std::uint8_t byte, int offset) {
  return offset % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

}  // namespace

void ReadBitmapRleSampled(const BitmapHeader& header, DeviceBytes& file, QImage& result) {
  const bool nibbles = header.compression == BitmapCompression::Rle4;
  RleCodes codes(file, header.pixelOffset, header.pixelBytes);
  RleCanvas canvas(header, result);
  while (const std::uint8_t* code = codes.Take(2)) {
    const int count = code[0];
    const std::uint8_t value = code[1];
    if (count > 0) {
      canvas.ClaimRow();
      canvas.Put(count, [&](int i) { return nibbles ? Nibble(value, i) : value; });
    } else if (value == kEndOfLine) {
      canvas.EndLine();
    } else if (value == kEndOfBitmap) {
      break;
    } else if (value == kDelta) {
      const std::uint8_t* delta = codes.Take(2);
      if (delta == nullptr) break;
      canvas.Skip(delta[0], delta[1]);
    } else {
      // A copy of value pixels, padded to a 16-bit boundary.
      const std::size_t bytes = nibbles ? (value + 1u) / 2 : value;
      const std::uint8_t* copied = codes.Take(bytes);
      if (copied == nullptr) break;
      canvas.ClaimRow();
      canvas.Put(value, [&](int i) { return nibbles ? Nibble(copied[i / 2], i) : copied[i]; });
      if (bytes % 2 != 0) (void)codes.Take(1);
    }
  }
  canvas.Finish();
}
