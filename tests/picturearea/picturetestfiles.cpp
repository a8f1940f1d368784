/*
 * Makes test pictures that depend only on size and seed, and turns them into stored bytes or files
 * on disk. TestPattern supplies the pixels for both StoredPicture and WriteBitmapFile.
 * WriteHollowBitmapFile uses no pattern and writes only the headers itself, while FittedBytes
 * passes a finished file through FitPictureFileForRecord.
 */
#include "picturetestfiles.h"

#include <QDataStream>
#include <QFile>

#include <gtest/gtest.h>

#include "picture/jpegimage.h"
#include "picture/picturerecord.h"
#include "writefile.h"

QImage TestPattern(int width, int height, int seed) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // With seed 1, pixel (1, 2) gets red 3 + 1 = 4, green 10 + 7 = 17 and blue 3.
      image.setPixel(x, y, qRgb((x * 3 + seed) % 256, (y * 5 + seed * 7) % 256, (x + y) % 128));
    }
  }
  return image;
}

QByteArray StoredPicture(int width, int height, int seed) {
  TJPEGImage picture;
  picture.SetCompressionQuality(kRecordPictureQuality);
  picture.Assign(TestPattern(width, height, seed));
  return picture.SaveToBytes();
}

QString WriteBitmapFile(const QString& path, int width, int height, int seed) {
  EXPECT_TRUE(
      TestPattern(width, height, seed).convertToFormat(QImage::Format_RGB888).save(path, "BMP"));
  return path;
}

QString WriteHollowBitmapFile(const QString& path, int width, int height, qint64 fileBytes) {
  constexpr quint32 kHeadersSize = 14 + 40;
  QByteArray headers;
  QDataStream out(&headers, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  // Bitmap rows are padded to a multiple of four bytes: width 5 needs 15 bytes and gets (15 + 3) /
  // 4 * 4 = 16.
  const auto stride = static_cast<quint32>((width * 3 + 3) / 4 * 4);
  out.writeRawData("BM", 2);
  out << static_cast<quint32>(kHeadersSize + stride * static_cast<quint32>(height)) << quint32{0}
      << kHeadersSize;
  // The negative height is what marks the rows as stored top-down.
  out << quint32{40} << qint32{width} << qint32{-height} << quint16{1} << quint16{24} << quint32{0}
      << quint32{0} << qint32{2835} << qint32{2835} << quint32{0} << quint32{0};
  QFile file(WriteFile(path, headers));
  EXPECT_TRUE(file.resize(fileBytes)) << path.toStdString();
  return path;
}

QByteArray FittedBytes(const QString& path) { return FitPictureFileForRecord(path).SaveToBytes(); }
