#include "picturerecord.h"

#include <QImage>

#include "fitbitmaptojpeg.h"
#include "fitpicturetojpeg.h"

TJPEGImage FitPictureFileForRecord(const QString& path) {
  return FitPictureToJpeg(path, kRecordPictureSide, kRecordPictureSide, kRecordPictureQuality);
}

TJPEGImage FitBitmapForRecord(const QImage& bitmap) {
  return FitBitmapToJpeg(bitmap, kRecordPictureSide, kRecordPictureSide, kRecordPictureQuality);
}
