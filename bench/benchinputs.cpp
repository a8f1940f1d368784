/*
 * Makes picture files on first request and hands out their paths. A file's name carries its width
 * and height, so its existence serves as the cache: a later request for that size encodes nothing.
 */
#include "benchinputs.h"

#include <QFile>
#include <QImageWriter>

#include <stdexcept>

#include "picture/fitpicturetojpeg.h"
#include "picture/jpegencode.h"
#include "testphoto.h"

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    throw std::runtime_error("cannot write " + path.toStdString());
  }
}

}  // namespace

BenchInputs& BenchInputs::Instance() {
  // Paths handed out hold until the process exits, when this static goes and its temporary folder
  // with it.
  static BenchInputs inputs;
  return inputs;
}

QString BenchInputs::Jpeg(int width, int height) {
  const QString path = PathOf(width, height, "jpg");
  if (!QFile::exists(path)) WriteFile(path, EncodeJpeg(MakeTestPhoto(width, height), 90));
  return path;
}

QString BenchInputs::Bitmap(int width, int height) {
  const QString path = PathOf(width, height, "bmp");
  if (!QFile::exists(path) && !QImageWriter(path, "bmp").write(MakeTestPhoto(width, height))) {
    throw std::runtime_error("cannot write " + path.toStdString());
  }
  return path;
}

const QByteArray& BenchInputs::StoredPicture() {
  // Empty means not made yet; the source photo comes through Jpeg, so both share one file.
  if (stored_.isEmpty()) stored_ = FitPictureToJpeg(Jpeg(6000, 4000), 300, 300, 70).SaveToBytes();
  return stored_;
}

QString BenchInputs::PathOf(int width, int height, const char* extension) const {
  return folder_.filePath(QStringLiteral("photo-%1x%2.%3").arg(width).arg(height).arg(extension));
}
