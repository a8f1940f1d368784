#include "picturetestfiles.h"

#include <gtest/gtest.h>

#include "picture/jpegimage.h"
#include "picture/picturerecord.h"

QImage TestPattern(int width, int height, int seed) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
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

QByteArray FittedBytes(const QString& path) { return FitPictureFileForRecord(path).SaveToBytes(); }
