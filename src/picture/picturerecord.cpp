#include "picture/picturerecord.h"

#include <QImage>

#include "picture/fitbitmaptojpeg.h"
#include "picture/fitpicturetojpeg.h"

TJPEGImage FitPictureFileForRecord(const QString& path) {
  return FitPictureToJpeg(path, kRecordPictureSide, kRecordPictureSide, kRecordPictureQuality);
}

TJPEGImage FitBitmapForRecord(const QImage& bitmap) {
  return FitBitmapToJpeg(bitmap, kRecordPictureSide, kRecordPictureSide, kRecordPictureQuality);
}

QString UnnamedRecordName(int index) { return QStringLiteral("Record %1").arg(index + 1); }
