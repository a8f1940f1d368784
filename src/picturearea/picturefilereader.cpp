#include "picturefilereader.h"

#include <QFileInfo>

#include "exception.h"
#include "picturekind.h"

QString UnknownPictureExtension(const QString& extension) {
  return QStringLiteral("Unknown picture file extension (.%1)").arg(extension);
}

TJPEGImage ReadPictureFile(const QString& path) {
  if (PictureKindOf(path) != PictureKind::Jpeg) {
    throw Exception(UnknownPictureExtension(QFileInfo(path).suffix()));
  }
  TJPEGImage graphic;
  graphic.LoadFromFile(path);
  return graphic;
}
