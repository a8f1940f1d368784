#include "picturearea/picturefilereader.h"

#include <QFileInfo>

#include "base/exception.h"

QString UnknownPictureExtension(const QString& extension) {
  return QStringLiteral("Unknown picture file extension (.%1)").arg(extension);
}

TJPEGImage ReadPictureFile(const QString& path) {
  const QString extension = QFileInfo(path).suffix();
  if (extension.compare(QLatin1String("jpg"), Qt::CaseInsensitive) != 0 &&
      extension.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) != 0) {
    throw Exception(UnknownPictureExtension(extension));
  }
  TJPEGImage graphic;
  graphic.LoadFromFile(path);
  return graphic;
}
