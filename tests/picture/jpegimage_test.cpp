/*
 * Checks how a TJPEGImage moves between its two forms, the encoded JPEG bytes and the decoded
 * bitmap, as it is loaded, assigned, drawn, saved and copied. Streams and pictures come from the
 * fixtures. Results are compared by bytes or pixels, and by data pointer where the point is that
 * nothing was copied or encoded again. Errors are compared by the text that MessageOf catches, an
 * empty string meaning that nothing was thrown.
 */
#include "picture/jpegimage.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "jpegfixtures.h"
#include "messageof.h"
#include "samecontent.h"
#include "writefile.h"

namespace {

// Draws the image into rect of a canvas filled with a marker colour.
QImage DrawOnMarker(TJPEGImage& image, QSize canvasSize, const QRect& rect) {
  QImage canvas(canvasSize, QImage::Format_RGB32);
  canvas.fill(Qt::magenta);
  QPainter painter(&canvas);
  image.Draw(painter, rect);
  return canvas;
}

int ComponentCount(const QByteArray& stream) {
  // In a frame header the component count follows the marker (2 bytes), the length (2), the
  // precision (1), the height (2) and the width (2), hence offset 9. Only a baseline frame is
  // looked for, so the stream must hold one.
  const qsizetype sof = MarkerOffsets(stream, 0xC0).at(0);
  return static_cast<uchar>(stream[sof + 9]);
}

TEST(JPEGImage, StartsEmptyAtQuality90) {
  TJPEGImage image;
  EXPECT_TRUE(image.Empty());
  EXPECT_FALSE(image.HasEncodedData());
  EXPECT_FALSE(image.HasBitmap());
  EXPECT_EQ(image.Width(), 0);
  EXPECT_EQ(image.CompressionQuality(), 90);
}

TEST(JPEGImage, LoadingKeepsBytesAndReadsOnlyTheHeaderUntilDrawn) {
  const QByteArray stream = MakeStream(StreamKindNamed("progressive"));
  TJPEGImage image;
  // A bitmap is put in first, so that its absence after the load shows that loading dropped it.
  image.Assign(MakePicture("noise", {10, 10}));
  image.LoadFromBytes(stream);
  EXPECT_TRUE(image.HasEncodedData());
  EXPECT_FALSE(image.HasBitmap());
  // The size is known although there is no bitmap yet, so it has to come from the header.
  EXPECT_EQ(QSize(image.Width(), image.Height()), QSize(203, 157));

  (void)DrawOnMarker(image, {203, 157}, {0, 0, 203, 157});
  EXPECT_TRUE(image.HasBitmap());
  // Changing the quality must not make the save encode the decoded picture again.
  image.SetCompressionQuality(20);
  EXPECT_TRUE(SameBytes(image.SaveToBytes(), stream));  // the loaded bytes, unchanged
}

TEST(JPEGImage, AssigningDropsEncodedDataAndEncodesBaselineColourOnSave) {
  TJPEGImage image;
  image.LoadFromBytes(MakeStream(StreamKindNamed("grayscale")));
  image.Assign(MakePicture("shapes", {40, 30}));
  EXPECT_FALSE(image.HasEncodedData());
  EXPECT_TRUE(image.HasBitmap());
  EXPECT_EQ(QSize(image.Width(), image.Height()), QSize(40, 30));
  const QByteArray saved = image.SaveToBytes();
  // Three components, although the stream that was replaced had grey only: nothing of the old
  // format carries over to the new encoding.
  EXPECT_EQ(ComponentCount(saved), 3);
  EXPECT_TRUE(MarkerOffsets(saved, 0xC2).empty());  // not progressive
}

TEST(JPEGImage, CopyKeepsQualityAndSharesBytesAndBitmap) {
  TJPEGImage original;
  original.SetCompressionQuality(70);
  original.Assign(MakePicture("gradient", {300, 300}));
  TJPEGImage copy = original;
  EXPECT_EQ(copy.CompressionQuality(), 70);
  // constBits() does not detach, so equal pointers mean that both images use one pixel buffer.
  EXPECT_EQ(copy.Bitmap().constBits(), original.Bitmap().constBits());
  const QByteArray saved = copy.SaveToBytes();
  EXPECT_TRUE(SameBytes(saved, Cjpeg(MakePicture("gradient", {300, 300}),
                                     {"-dct", "float", "-quality", "70", "-baseline"})));

  // This copy is made after the save, so it takes the encoded bytes along; an encoding of its own
  // would sit at another address.
  TJPEGImage secondCopy = copy;
  EXPECT_EQ(secondCopy.SaveToBytes().constData(), saved.constData());  // not encoded again
}

TEST(JPEGImage, SavingTwiceWritesTheSameBytesEncodedOnce) {
  TJPEGImage image;
  image.Assign(MakePicture("stripes", {64, 48}));
  const QByteArray first = image.SaveToBytes();
  EXPECT_TRUE(image.HasEncodedData() && image.HasBitmap());
  EXPECT_EQ(image.SaveToBytes().constData(), first.constData());
}

TEST(JPEGImage, EmptySaveWritesNothingThenDrawFailsOnceAndDrawsNothing) {
  TJPEGImage image;
  // Saving an empty image gives no bytes, yet from then on it counts as having encoded data. That
  // is what the first Draw below tries to decode.
  EXPECT_TRUE(image.SaveToBytes().isEmpty());
  EXPECT_TRUE(image.HasEncodedData());
  QImage canvas(20, 20, QImage::Format_RGB32);
  canvas.fill(Qt::magenta);
  const QImage untouched = canvas;
  QPainter painter(&canvas);
  // The first Draw fails on the empty stream. The attempt still leaves the image with a bitmap, as
  // checked below, so the second Draw has nothing to decode and raises nothing.
  EXPECT_EQ(MessageOf([&] { image.Draw(painter, canvas.rect()); }), JpegErrorText(41));
  EXPECT_EQ(MessageOf([&] { image.Draw(painter, canvas.rect()); }), QString());
  painter.end();
  EXPECT_TRUE(SamePixels(canvas, untouched));
  EXPECT_TRUE(image.HasBitmap());
  EXPECT_EQ(image.Width(), 0);
}

TEST(JPEGImage, ZeroSizedBitmapSavesNoBytes) {
  TJPEGImage image;
  image.Assign(QImage(0, 5, QImage::Format_RGB888));
  EXPECT_TRUE(image.SaveToBytes().isEmpty());
}

TEST(JPEGImage, DrawsScaledByNearestPixelsReplacingWhatIsUnder) {
  QImage picture(2, 2, QImage::Format_RGB888);
  picture.setPixel(0, 0, qRgb(255, 0, 0));
  picture.setPixel(1, 0, qRgb(0, 255, 0));
  picture.setPixel(0, 1, qRgb(0, 0, 255));
  picture.setPixel(1, 1, qRgb(255, 255, 255));
  TJPEGImage image;
  image.Assign(picture);
  // The rectangle covers x from -1 to 4 and y from 1 to 4, so each source pixel becomes 3 wide and
  // 2 high. Red falls on x -1 to 1, of which 0 and 1 are visible, green on 2 to 4, and column 5
  // and row 0 keep the marker colour.
  const QImage canvas = DrawOnMarker(image, {6, 5}, {-1, 1, 6, 4});

  const char* expected[] = {"mmmmmm", "rrgggm", "rrgggm", "bbwwwm", "bbwwwm"};
  const std::map<char, QRgb> colours = {{'m', qRgb(255, 0, 255)},
                                        {'r', qRgb(255, 0, 0)},
                                        {'g', qRgb(0, 255, 0)},
                                        {'b', qRgb(0, 0, 255)},
                                        {'w', qRgb(255, 255, 255)}};
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(canvas.pixel(x, y), colours.at(expected[y][x])) << x << "," << y;
    }
  }
}

TEST(JPEGImage, LoadsFilesAndNamesTheOneItCannotOpen) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath("photo.jpg");
  const QByteArray stream = MakeStream(StreamKindNamed("baseline_444"));
  WriteFile(path, stream);

  TJPEGImage image;
  image.LoadFromFile(path);
  EXPECT_TRUE(SameBytes(image.SaveToBytes(), stream));
  const QString missing = folder.filePath("missing.jpg");
  EXPECT_EQ(MessageOf([&] { image.LoadFromFile(missing); }),
            QStringLiteral("Cannot open file %1").arg(missing));
}

TEST(JPEGImage, RejectedStreamLeavesTheImageAsItWas) {
  TJPEGImage image;
  image.Assign(MakePicture("shapes", {30, 20}));
  // The error has to come before the assigned picture is given up, or the width below would no
  // longer be 30.
  EXPECT_EQ(MessageOf([&] { image.LoadFromBytes(QByteArray("BM", 2)); }), JpegErrorText(52));
  EXPECT_TRUE(image.HasBitmap());
  EXPECT_EQ(image.Width(), 30);
}

}  // namespace
