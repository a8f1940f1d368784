#include "previewpicture.h"

#include <QFile>
#include <QIODevice>

#include <utility>

#include "bitmapreader.h"
#include "fileerrors.h"
#include "jpegdecompressor.h"
#include "jpegsampleddecode.h"
#include "picturekind.h"
#include "regularfile.h"

namespace {

constexpr int kLargestScaleDenominator = 8;

// A regular file whose reads fail once its reader is no longer wanted, so that a decode of
// a large file stops at its next piece instead of running on for a request already replaced.
class StoppableFile : public QIODevice {
 public:
  StoppableFile(const QString& path, std::stop_token stop) : stop_(std::move(stop)) {
    OpenRegularFile(file_, path);
    if (file_.size() > PreviewPicture::kMaxPreviewFileBytes) throw EFOpenError(path);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }

  [[nodiscard]] bool isSequential() const override { return false; }
  [[nodiscard]] qint64 size() const override { return file_.size(); }
  bool seek(qint64 position) override { return QIODevice::seek(position) && file_.seek(position); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (stop_.stop_requested()) return -1;
    return file_.read(data, maxSize);
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QFile file_;
  std::stop_token stop_;
};

QSize Reduced(QSize size, int largestSide) {
  const QSize bound(largestSide, largestSide);
  if (size.width() <= bound.width() && size.height() <= bound.height()) return size;
  return size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The smallest reduced decode that still has at least the wanted pixels on each side.
int ScaleDenominator(QSize source, QSize wanted) {
  int denominator = kLargestScaleDenominator;
  const auto scaled = [&](int side) { return (side + denominator - 1) / denominator; };
  while (denominator > 1 &&
         (scaled(source.width()) < wanted.width() || scaled(source.height()) < wanted.height())) {
    denominator /= 2;
  }
  return denominator;
}

}  // namespace

PreviewPicture ReadPreviewPicture(const QString& path, int largestSide, std::stop_token stop) {
  const PictureKind kind = PictureKindOf(path);
  if (kind == PictureKind::None) return {};
  StoppableFile file(path, std::move(stop));
  PreviewPicture picture;
  if (kind == PictureKind::Jpeg) {
    // An empty file has no header, so it has no picture to show.
    if (file.size() == 0) return {};
    JpegDecompressor decompressor(file);
    picture.size = QSize(decompressor.Width(), decompressor.Height());
    const QSize reduced = Reduced(picture.size, largestSide);
    picture.image = DecodeJpegSampled(decompressor, reduced.width(), reduced.height(),
                                      ScaleDenominator(picture.size, reduced));
  } else {
    BitmapReader reader(file);
    picture.size = QSize(reader.Width(), reader.Height());
    if (picture.size.isEmpty()) return {};  // a picture of no pixels
    const QSize reduced = Reduced(picture.size, largestSide);
    picture.image = reader.ReadSampled(reduced.width(), reduced.height());
  }
  return picture;
}
