#include "picture/reducedpicture.h"

#include <QFile>
#include <QIODevice>

#include <utility>

#include "base/fileerrors.h"
#include "picture/bitmapreader.h"
#include "picture/jpegdecompressor.h"
#include "picture/jpegsampleddecode.h"
#include "picture/picturekind.h"
#include "picture/regularfile.h"

namespace {

constexpr int kLargestScaleDenominator = 8;

// A device whose reads fail once its reader is no longer wanted, so that a decode of a large
// file stops at its next piece instead of running on for a request already replaced.
class StoppableDevice : public QIODevice {
 public:
  StoppableDevice(QIODevice& device, std::stop_token stop)
      : device_(device), start_(device.pos()), stop_(std::move(stop)) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }

  [[nodiscard]] bool isSequential() const override { return false; }
  [[nodiscard]] qint64 size() const override { return device_.size() - start_; }
  bool seek(qint64 position) override {
    return QIODevice::seek(position) && device_.seek(start_ + position);
  }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (stop_.stop_requested()) return -1;
    return device_.read(data, maxSize);
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QIODevice& device_;
  qint64 start_;
  std::stop_token stop_;
};

QSize Reduced(QSize size, int largestSide) {
  const QSize bound(largestSide, largestSide);
  if (size.width() <= bound.width() && size.height() <= bound.height()) return size;
  return size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// Each larger decode costs more: from 1/4 on the entropy decoder keeps every block's AC
// coefficients (1/8 uses the DC term alone), and the inverse DCT and the colour conversion grow
// four-fold. A decode of at least 7/8 of the wanted pixels on each side is close enough for a
// preview and is kept at its own size rather than enlarged: a 6000 x 4000 photo previews from
// its 1/8 decode, in two thirds of the work of its 1/4 one.
constexpr int kCloseEnoughEighths = 7;

struct ReducedDecode {
  int denominator;
  QSize size;  // of the picture handed out
};

ReducedDecode ChooseReducedDecode(QSize source, QSize wanted) {
  for (int denominator = kLargestScaleDenominator;; denominator /= 2) {
    const auto scaled = [&](int side) { return (side + denominator - 1) / denominator; };
    const QSize decoded(scaled(source.width()), scaled(source.height()));
    if (denominator == 1 || (8 * decoded.width() >= kCloseEnoughEighths * wanted.width() &&
                             8 * decoded.height() >= kCloseEnoughEighths * wanted.height()))
      return {denominator, wanted.boundedTo(decoded)};
  }
}

}  // namespace

ReducedPicture ReadReducedPicture(const QString& path, int largestSide, std::stop_token stop) {
  const PictureKind kind = PictureKindOf(path);
  if (kind == PictureKind::None) return {};
  QFile file;
  OpenRegularFile(file, path);
  // Every scan of a JPEG is decoded whatever the scale, so its time grows with the file. A
  // bitmap costs the rows taken (run-length codes pass through one piece at a time) in the same
  // memory whatever its size, within the limits its header is checked against.
  if (kind == PictureKind::Jpeg && file.size() > ReducedPicture::kMaxPreviewJpegBytes)
    throw EFOpenError(path);
  return ReadReducedPicture(file, kind, largestSide, std::move(stop));
}

ReducedPicture ReadReducedPicture(QIODevice& device, PictureKind kind, int largestSide,
                                  std::stop_token stop) {
  if (kind == PictureKind::None) return {};
  StoppableDevice file(device, std::move(stop));
  ReducedPicture picture;
  if (kind == PictureKind::Jpeg) {
    // An empty file has no header, so it has no picture to show.
    if (file.size() == 0) return {};
    JpegDecompressor decompressor(file);
    picture.size = QSize(decompressor.Width(), decompressor.Height());
    const ReducedDecode decode =
        ChooseReducedDecode(picture.size, Reduced(picture.size, largestSide));
    picture.image = DecodeJpegSampled(decompressor, decode.size.width(), decode.size.height(),
                                      decode.denominator);
  } else {
    BitmapReader reader(file);
    picture.size = QSize(reader.Width(), reader.Height());
    if (picture.size.isEmpty()) return {};  // a picture of no pixels
    const QSize reduced = Reduced(picture.size, largestSide);
    picture.image = reader.ReadSampled(reduced.width(), reduced.height());
  }
  return picture;
}
