/*
 * Converts between MIME data and pictures: local paths and a paste check on the way in, a JPEG
 * with its decoded image on the way out.
 */
#include "picturearea/picturemimedata.h"

#include <QMimeData>
#include <QUrl>

#include "picture/jpegimage.h"

QStringList LocalFilesIn(const QMimeData* data) {
  QStringList files;
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    // Other URLs are skipped without notice, so a result shorter than urls() means that some were
    // not local.
    if (url.isLocalFile()) files.push_back(url.toLocalFile());
  }
  return files;
}

QString NotLocalFile(const QString& address) {
  return QStringLiteral("not a local file (%1)").arg(address);
}

bool CanPastePictureFrom(const QMimeData* data) {
  return data != nullptr && (data->hasImage() || !LocalFilesIn(data).isEmpty());
}

std::unique_ptr<QMimeData> StoredPictureMimeData(const QByteArray& bytes) {
  TJPEGImage picture;
  picture.LoadFromBytes(bytes);
  const QImage decoded = picture.Bitmap();
  auto data = std::make_unique<QMimeData>();
  data->setImageData(decoded);
  data->setData(QStringLiteral("image/jpeg"), bytes);
  return data;
}
