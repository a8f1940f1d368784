#include "picture/fitpicturetojpeg.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "bitmapfixture.h"
#include "jpegfixtures.h"
#include "messageof.h"
#include "picture/fitrectangle.h"
#include "picture/nearestsampling.h"
#include "picture/picturerecord.h"
#include "qtprinters.h"
#include "samecontent.h"
#include "specialfiles.h"
#include "writefile.h"

namespace {

constexpr int kBox = kRecordPictureSide;
constexpr int kQuality = kRecordPictureQuality;

// A 24-bit bitmap file of one colour.
QByteArray PlainBitmap(int width, int height, QRgb colour) {
  BitmapFixtureForm form;
  const int stride = (width * 3 + 3) / 4 * 4;
  QByteArray rows(stride * height, '\0');
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      rows[y * stride + 3 * x] = static_cast<char>(qBlue(colour));
      rows[y * stride + 3 * x + 1] = static_cast<char>(qGreen(colour));
      rows[y * stride + 3 * x + 2] = static_cast<char>(qRed(colour));
    }
  return BitmapFixtureFile(form, width, height, rows);
}

// Writes a picture file into dir: a JPEG of random noise made by ImageMagick with options, or
// a varied 24-bit bitmap when options is null.
QString MakeSource(const QTemporaryDir& dir, const QString& fileName, const char* options,
                   QSize size) {
  const QString path = dir.filePath(fileName);
  if (options == nullptr) {
    BitmapFixtureForm form;
    return WriteFile(path, BitmapFixtureFile(form, size.width(), size.height(),
                                             BitmapFixtureRows(form, size.width(), size.height())));
  }
  QStringList arguments{QStringLiteral("-size"),
                        QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                        QStringLiteral("xc:"), QStringLiteral("+noise"), QStringLiteral("Random")};
  arguments += QString::fromLatin1(options).split(u' ', Qt::SkipEmptyParts);
  arguments += QStringLiteral("jpeg:") + path;
  (void)RunTool(QStringLiteral("convert"), arguments, {});
  return path;
}

// The marker of the frame header and its component count, from the start of a JPEG stream.
std::pair<int, int> FrameOf(const QByteArray& jpeg) {
  for (qsizetype at = 2; at + 9 < jpeg.size();) {
    const int marker = static_cast<std::uint8_t>(jpeg[at + 1]);
    const int length =
        (static_cast<std::uint8_t>(jpeg[at + 2]) << 8) | static_cast<std::uint8_t>(jpeg[at + 3]);
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return {marker, static_cast<std::uint8_t>(jpeg[at + 9])};
    at += 2 + length;
  }
  return {0, 0};
}

// The box that fitting reference draws: white, with reference scaled into the rectangle.
QImage FittedBox(const QImage& reference) {
  QImage box(kBox, kBox, QImage::Format_RGB888);
  box.fill(Qt::white);
  DrawNearest(box, FitRectangle(reference.width(), reference.height(), kBox, kBox), reference);
  return box;
}

struct SourceRow {
  const char* name;
  const char* fileName;
  const char* imageMagickOptions;  // a JPEG made by ImageMagick, or null for a bitmap
  QSize size;
  std::pair<int, int> sourceFrame{};  // a JPEG's frame marker and component count
};

void PrintTo(const SourceRow& row, std::ostream* out) { *out << row.name; }

class FitPictureToJpegSource : public ::testing::TestWithParam<SourceRow> {};

// The reference for a JPEG is the full decode of the same file, drawn as a JPEG image draws;
// for a bitmap it is ImageMagick's reading of the file.
TEST_P(FitPictureToJpegSource, DrawsTheSourceIntoAWhiteBoxOfTheGivenQuality) {
  const SourceRow& row = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path =
      MakeSource(dir, QString::fromUtf8(row.fileName), row.imageMagickOptions, row.size);
  ASSERT_FALSE(HasFailure());
  QImage reference;
  if (row.imageMagickOptions != nullptr) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_EQ(FrameOf(file.readAll()), row.sourceFrame);
    TJPEGImage whole;
    whole.LoadFromFile(path);
    reference = whole.Bitmap();
  } else {
    const QByteArray rgb = MagickRgb(QStringLiteral("bmp:") + path);
    ASSERT_FALSE(HasFailure());
    reference = QImage(reinterpret_cast<const uchar*>(rgb.constData()), row.size.width(),
                       row.size.height(), 3 * row.size.width(), QImage::Format_RGB888)
                    .copy();
  }
  ASSERT_EQ(reference.size(), row.size);

  TJPEGImage fitted = FitPictureToJpeg(path, kBox, kBox, kQuality);
  EXPECT_EQ(fitted.Width(), kBox);
  EXPECT_EQ(fitted.Height(), kBox);
  EXPECT_EQ(fitted.CompressionQuality(), kQuality);
  EXPECT_FALSE(fitted.HasEncodedData());
  EXPECT_TRUE(SameBytes(RgbBytes(fitted.Bitmap()), RgbBytes(FittedBox(reference))));
  // Whatever the source, the result encodes as a baseline colour stream.
  EXPECT_EQ(FrameOf(fitted.SaveToBytes()), std::make_pair(0xC0, 3));
}

const SourceRow kFitPictureToJpegSourceRows[] = {
    {"LargeBaseline420", "large.jpg", "-quality 90 -sampling-factor 2x2", {2401, 1601}, {0xC0, 3}},
    {"LargeBaseline444", "large.JPEG", "-quality 90 -sampling-factor 1x1", {1601, 2401}, {0xC0, 3}},
    {"LargeProgressive", "photo.JpG", "-interlace Plane", {2401, 1601}, {0xC2, 3}},
    {"Grayscale", "a.b.jpg", "-colorspace Gray -type Grayscale", {640, 480}, {0xC0, 1}},
    {"EnlargedJpeg", "photo.jpeg", "", {150, 100}, {0xC0, 3}},
    {"ExactJpeg", "exact.jpg", "", {300, 300}, {0xC0, 3}},
    {"Bitmap", "scan.BMP", nullptr, {640, 480}},
    {"EnlargedBitmap", "small.bmp", nullptr, {7, 5}},
};

INSTANTIATE_TEST_SUITE_P(Sources, FitPictureToJpegSource,
                         ::testing::ValuesIn(kFitPictureToJpegSourceRows), RowName());

QImage FitBitmap(const QByteArray& file) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("source.bmp"));
  WriteFile(path, file);
  TJPEGImage fitted = FitPictureToJpeg(path, kBox, kBox, kQuality);
  return fitted.Bitmap().convertToFormat(QImage::Format_RGB888);
}

// Only the rows from top to bottom (exclusive) hold the source; everything else stays white.
void ExpectBlackRows(const QImage& box, int top, int bottom) {
  ASSERT_EQ(box.size(), QSize(kBox, kBox));
  for (int y = 0; y < kBox; ++y)
    for (int x = 0; x < kBox; ++x)
      ASSERT_EQ(box.pixel(x, y), (y >= top && y < bottom) ? qRgb(0, 0, 0) : qRgb(255, 255, 255))
          << x << "," << y;
}

TEST(FitPictureToJpeg, ThinSourcesTakeExactlyTheirRows) {
  ExpectBlackRows(FitBitmap(PlainBitmap(40, 3, qRgb(0, 0, 0))), 139, 161);
  ExpectBlackRows(FitBitmap(PlainBitmap(360, 3, qRgb(0, 0, 0))), 148, 151);
  ExpectBlackRows(FitBitmap(PlainBitmap(100000, 1, qRgb(0, 0, 0))), 0, 0);
}

TEST(FitPictureToJpeg, SourceOfTheBoxSizeFillsItPixelForPixel) {
  BitmapFixtureForm form;
  const QByteArray file = BitmapFixtureFile(form, kBox, kBox, BitmapFixtureRows(form, kBox, kBox));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("exact.bmp"));
  WriteFile(path, file);
  const QByteArray expected = MagickRgb(path);
  ASSERT_FALSE(::testing::Test::HasFailure());
  EXPECT_TRUE(SameBytes(RgbBytes(FitBitmap(file)), expected));
}

// A file that ends before the rows its header announces fails as a whole, wherever it ends:
// in a row that the sampling takes, or only in rows that it skips (40 x 900 takes every third
// row), which are never read.
struct ShortRowsRow {
  const char* name;
  BitmapFixtureForm form;
  bool movePixels;  // the rows start later instead of the file being cut
};

void PrintTo(const ShortRowsRow& row, std::ostream* out) { *out << row.name; }

class FitPictureToJpegShortRows : public ::testing::TestWithParam<ShortRowsRow> {};

TEST_P(FitPictureToJpegShortRows, FailsAtEachRowTheSamplingTakes) {
  const ShortRowsRow& row = GetParam();
  constexpr int kSourceWidth = 40;
  constexpr int kSourceHeight = 900;
  const QByteArray whole =
      BitmapFixtureFile(row.form, kSourceWidth, kSourceHeight,
                        BitmapFixtureRows(row.form, kSourceWidth, kSourceHeight));
  ASSERT_EQ(FitBitmap(whole).size(), QSize(kBox, kBox));
  const int stride = (kSourceWidth * row.form.bitCount + 31) / 32 * 4;
  const int pixelOffset = static_cast<int>(whole.size()) - stride * kSourceHeight;
  // The file's end falls this many bytes into the rows.
  const auto damaged = [&](int rowBytes) {
    if (!row.movePixels) return whole.first(pixelOffset + rowBytes);
    QByteArray file = whole;
    const int moved = pixelOffset + stride * kSourceHeight - rowBytes;
    for (int i = 0; i < 4; ++i) file[10 + i] = static_cast<char>(moved >> (8 * i));
    return file;
  };
  const QRect rect = FitRectangle(kSourceWidth, kSourceHeight, kBox, kBox);
  for (const int taken : NearestSourceIndices(rect.height(), kSourceHeight)) {
    const int fileRow = row.form.topDown ? taken : kSourceHeight - 1 - taken;
    EXPECT_EQ(MessageOf([&] { (void)FitBitmap(damaged(stride * fileRow + stride / 2)); }),
              QStringLiteral("Stream read error"))
        << "row " << taken;
  }
  // The last row in the file is one that the sampling skips.
  EXPECT_EQ(MessageOf([&] { (void)FitBitmap(damaged(stride * kSourceHeight - 1)); }),
            QStringLiteral("Stream read error"));
}

BitmapFixtureForm ShortRowsForm(int bitCount, bool topDown) {
  BitmapFixtureForm form;
  form.bitCount = bitCount;
  form.topDown = topDown;
  return form;
}

const ShortRowsRow kShortRowsRows[] = {
    {"TruncatedBottomUp24", ShortRowsForm(24, false), false},
    {"TruncatedTopDown1", ShortRowsForm(1, true), false},
    {"RowsPastTheEndBottomUp1", ShortRowsForm(1, false), true},
    {"RowsPastTheEndTopDown8", ShortRowsForm(8, true), true},
};

INSTANTIATE_TEST_SUITE_P(Rows, FitPictureToJpegShortRows, ::testing::ValuesIn(kShortRowsRows),
                         RowName());

// Names without a known extension give an empty image without the file being opened: none of
// these files exists.
struct UnsupportedNameRow {
  const char* name;
  const char* fileName;
};

void PrintTo(const UnsupportedNameRow& row, std::ostream* out) { *out << row.fileName; }

class FitPictureToJpegName : public ::testing::TestWithParam<UnsupportedNameRow> {};

TEST_P(FitPictureToJpegName, GivesAnEmptyImageWithoutOpeningTheFile) {
  QTemporaryDir dir;
  const QString name = QString::fromUtf8(GetParam().fileName);
  const QString path = name.startsWith(u'/') ? dir.path() + name : dir.filePath(name);
  const TJPEGImage fitted = FitPictureToJpeg(path, kBox, kBox, kQuality);
  EXPECT_TRUE(fitted.Empty());
  EXPECT_EQ(fitted.Width(), 0);
  EXPECT_EQ(fitted.CompressionQuality(), TJPEGImage::kDefaultQuality);
}

const UnsupportedNameRow kUnsupportedNames[] = {
    {"Png", "photo.png"},
    {"Jpe", "photo.jpe"},
    {"NoDot", "readme"},
    {"EndsInDot", "name."},
    {"DotInBackslashFolder", "C:\\old.pics\\scan"},
    {"DotInSlashFolder", "/old.pics/scan"},
};

INSTANTIATE_TEST_SUITE_P(Unsupported, FitPictureToJpegName, ::testing::ValuesIn(kUnsupportedNames),
                         RowName());

struct FailureRow {
  const char* name;
  const char* fileName;
  QByteArray (*make)();  // null: the file does not exist, or is the special file below
  const char* message;   // "%1" stands for the file's path
  SpecialFile special = SpecialFile::None;
};

void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.name; }

QByteArray Jpeg() {
  QImage picture(8, 8, QImage::Format_RGB888);
  picture.fill(Qt::red);
  TJPEGImage jpeg;
  jpeg.Assign(picture);
  return jpeg.SaveToBytes();
}

QByteArray Bitmap() { return PlainBitmap(4, 4, qRgb(1, 2, 3)); }

// Run-length codes of 1000 x 1 that draw below the last row; fitted, the picture is 300 x 0.
QByteArray RleBelowTheLastRow() {
  BitmapFixtureForm form;
  form.bitCount = 8;
  form.compression = 1;
  return BitmapFixtureFile(form, 1000, 1, QByteArray("\0\0\3\1\0\1", 6));
}

class FitPictureToJpegFailure : public ::testing::TestWithParam<FailureRow> {};

TEST_P(FitPictureToJpegFailure, RaisesItsMessage) {
  const FailureRow& row = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(QString::fromUtf8(row.fileName));
  if (row.make != nullptr) {
    WriteFile(path, row.make());
  }
  MakeSpecialFile(row.special, path);
  EXPECT_EQ(MessageOf([&] { (void)FitPictureToJpeg(path, kBox, kBox, kQuality); }),
            QString::fromUtf8(row.message).replace(QStringLiteral("%1"), path));
}

const FailureRow kFitPictureToJpegFailureRows[] = {
    {"MissingJpeg", "missing.jpg", nullptr, "Cannot open file %1"},
    {"MissingBitmap", "missing.bmp", nullptr, "Cannot open file %1"},
    {"OneByteBitmap", "short.bmp", [] { return QByteArray("B"); }, "Stream read error"},
    {"ThirteenByteBitmap", "short.bmp", [] { return Bitmap().first(13); }, "Stream read error"},
    {"BitmapWithoutBM", "bad.bmp", [] { return QByteArray("MB").append(Bitmap().mid(2)); },
     "Bitmap image is not valid"},
    {"BitmapOfTwoPlanes", "bad.bmp",
     [] {
       QByteArray file = Bitmap();
       file[26] = 2;
       return file;
     },
     "Bitmap image is not valid"},
    {"RleDamageWhereNothingIsDrawn", "thin.bmp", RleBelowTheLastRow, "Bitmap image is not valid"},
    {"BitmapNamedJpg", "bitmap.jpg", Bitmap, "JPEG error #52"},
    {"JpegNamedBmp", "photo.bmp", Jpeg, "Bitmap image is not valid"},
    {"ZeroLengthJpg", "empty.jpg", [] { return QByteArray(); }, "Floating point division by zero"},
    {"ZeroLengthJpeg", "empty.jpeg", [] { return QByteArray(); },
     "Floating point division by zero"},
    {"ZeroLengthBmp", "empty.bmp", [] { return QByteArray(); }, "Floating point division by zero"},
    {"BitmapOfWidthZero", "flat.bmp", [] { return PlainBitmap(0, 4, 0); },
     "Floating point division by zero"},
    // Reading these would wait for a writer for good, or never end.
    {"FifoNamedJpg", "x.jpg", nullptr, "Cannot open file %1", SpecialFile::Fifo},
    {"FifoNamedBmp", "x.bmp", nullptr, "Cannot open file %1", SpecialFile::Fifo},
    {"LinkToDevZeroNamedJpg", "z.jpg", nullptr, "Cannot open file %1", SpecialFile::LinkToDevZero},
    {"LinkToDevZeroNamedBmp", "z.bmp", nullptr, "Cannot open file %1", SpecialFile::LinkToDevZero},
};

INSTANTIATE_TEST_SUITE_P(Failures, FitPictureToJpegFailure,
                         ::testing::ValuesIn(kFitPictureToJpegFailureRows), RowName());

}  // namespace
