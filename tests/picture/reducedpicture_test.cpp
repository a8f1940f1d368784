#include "picture/reducedpicture.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stop_token>

#include "bitmapfixture.h"
#include "jpegfixtures.h"
#include "messageof.h"
#include "picture/nearestsampling.h"
#include "qtprinters.h"
#include "samecontent.h"
#include "writefile.h"

namespace {

// What the dialog's preview shows of a file asked for at largestSide: the reference is the
// independent codec's reduced decode (djpeg -scale) or ImageMagick's reading of a bitmap,
// drawn nearest at the size the preview hands out.
struct PreviewRow {
  const char* name;
  const char* fileName;
  QSize size;
  int largestSide;
  const char* djpegScale;  // null for a bitmap
  QSize shown;
};

void PrintTo(const PreviewRow& row, std::ostream* out) { *out << row.name; }

class ReducedPictureOf : public ::testing::TestWithParam<PreviewRow> {};

TEST_P(ReducedPictureOf, ShowsTheReducedDecodeDrawnNearest) {
  const PreviewRow& row = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(QString::fromUtf8(row.fileName));
  QImage whole;
  if (row.djpegScale != nullptr) {
    const QByteArray stream = Cjpeg(MakePicture(QStringLiteral("shapes"), row.size), {});
    WriteFile(path, stream);
    whole = DjpegFloat(stream, {QStringLiteral("-scale"), QString::fromLatin1(row.djpegScale)});
  } else {
    BitmapFixtureForm form;
    WriteFile(path,
              BitmapFixtureFile(form, row.size.width(), row.size.height(),
                                BitmapFixtureRows(form, row.size.width(), row.size.height())));
    const QByteArray rgb = MagickRgb(path);
    whole = QImage(reinterpret_cast<const uchar*>(rgb.constData()), row.size.width(),
                   row.size.height(), 3 * row.size.width(), QImage::Format_RGB888)
                .copy();
  }
  ASSERT_FALSE(HasFailure());
  QImage expected(row.shown, QImage::Format_RGB888);
  DrawNearest(expected, expected.rect(), whole);

  const ReducedPicture preview = ReadReducedPicture(path, row.largestSide);
  EXPECT_EQ(preview.size, row.size);
  ASSERT_EQ(preview.image.size(), row.shown);
  EXPECT_TRUE(SameBytes(RgbBytes(preview.image), RgbBytes(expected)));
}

const PreviewRow kPreviewRows[] = {
    // 1/8 of the photo is 75 x 50, within 7/8 of the 80 x 53 asked for: kept as it is.
    {"JpegEighthCloseEnough", "photo.jpg", {600, 400}, 80, "1/8", {75, 50}},
    // 75 x 50 is too far from 100 x 66: the 1/4 decode, reduced.
    {"JpegQuarterReduced", "photo.jpg", {600, 400}, 100, "1/4", {100, 66}},
    {"JpegSmallAsItIs", "small.jpeg", {64, 48}, 800, "1/1", {64, 48}},
    {"BitmapReduced", "scan.bmp", {640, 480}, 100, nullptr, {100, 75}},
    {"BitmapSmallAsItIs", "small.bmp", {13, 7}, 800, nullptr, {13, 7}},
};

INSTANTIATE_TEST_SUITE_P(Files, ReducedPictureOf, ::testing::ValuesIn(kPreviewRows), RowName());

// A picture in memory that counts the pieces read from it and asks the read to stop once
// stopAfter pieces have been read (never for 0).
class CountingPicture : public QBuffer {
 public:
  CountingPicture(const QByteArray& bytes, int stopAfter) : stopAfter_(stopAfter) {
    setData(bytes);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }

  [[nodiscard]] int Pieces() const { return pieces_; }
  [[nodiscard]] std::stop_token Stop() const { return stop_.get_token(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (++pieces_ == stopAfter_) stop_.request_stop();
    return QBuffer::readData(data, maxSize);
  }

 private:
  int stopAfter_;
  int pieces_ = 0;
  std::stop_source stop_;
};

struct StopRow {
  const char* name;
  PictureKind kind;
};

void PrintTo(const StopRow& row, std::ostream* out) { *out << row.name; }

QByteArray LargePicture(PictureKind kind) {
  const QSize size(1500, 1000);
  if (kind == PictureKind::Jpeg)
    return Cjpeg(MakePicture(QStringLiteral("noise"), size), {QStringLiteral("-quality"), "95"});
  BitmapFixtureForm form;
  return BitmapFixtureFile(form, size.width(), size.height(),
                           BitmapFixtureRows(form, size.width(), size.height()));
}

class ReducedPictureStop : public ::testing::TestWithParam<StopRow> {};

// A read asked to stop ends at its next piece with "Stream read error", well before the end
// of a large picture.
TEST_P(ReducedPictureStop, EndsTheReadAtItsNextPiece) {
  constexpr int kStopAfter = 3;
  const QByteArray bytes = LargePicture(GetParam().kind);
  CountingPicture whole(bytes, 0);
  const ReducedPicture read = ReadReducedPicture(whole, GetParam().kind, 300, whole.Stop());
  ASSERT_FALSE(read.image.isNull());
  ASSERT_GT(whole.Pieces(), 2 * kStopAfter);

  CountingPicture stopped(bytes, kStopAfter);
  EXPECT_EQ(
      MessageOf([&] { (void)ReadReducedPicture(stopped, GetParam().kind, 300, stopped.Stop()); }),
      "Stream read error");
  EXPECT_EQ(stopped.Pieces(), kStopAfter);
}

const StopRow kStopRows[] = {
    {"Jpeg", PictureKind::Jpeg},
    {"Bitmap", PictureKind::Bitmap},
};

INSTANTIATE_TEST_SUITE_P(Kinds, ReducedPictureStop, ::testing::ValuesIn(kStopRows), RowName());

}  // namespace
