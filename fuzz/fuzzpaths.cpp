#include "fuzzpaths.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdint>
#include <span>

#include "bitmapreader.h"
#include "exception.h"
#include "fitpicturetojpeg.h"
#include "jpegimage.h"
#include "previewpicture.h"

namespace {

constexpr int kBoxSide = 300;
constexpr int kStoredQuality = 70;

template <class Action>
QString MessageOf(Action&& action) {
  try {
    action();
  } catch (const Exception& error) {
    return error.Message();
  }
  return {};
}

}  // namespace

QString RunBitmapPath(const QByteArray& bytes) {
  return MessageOf([&] {
    (void)DecodeBitmap(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                 static_cast<std::size_t>(bytes.size())));
  });
}

QString RunJpegDrawPath(const QByteArray& bytes) {
  return MessageOf([&] {
    TJPEGImage image;
    image.LoadFromBytes(bytes);
    QImage display(kBoxSide, kBoxSide, QImage::Format_RGB32);
    display.fill(Qt::white);
    QPainter painter(&display);
    image.Draw(painter, display.rect());
  });
}

// Runs action on a private file holding bytes.
template <class Action>
QString WithPictureFile(const QByteArray& bytes, Action&& action) {
  const QTemporaryDir folder;
  const QString name = folder.filePath(bytes.startsWith('B') ? QStringLiteral("input.bmp")
                                                             : QStringLiteral("input.jpg"));
  QFile file(name);
  if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    return QStringLiteral("cannot write %1").arg(name);
  file.close();
  return MessageOf([&] { action(name); });
}

QString RunFitPath(const QByteArray& bytes) {
  return WithPictureFile(bytes, [](const QString& name) {
    TJPEGImage fitted = FitPictureToJpeg(name, kBoxSide, kBoxSide, kStoredQuality);
    (void)fitted.SaveToBytes();
  });
}

QString RunPreviewPath(const QByteArray& bytes) {
  return WithPictureFile(bytes, [](const QString& name) {
    (void)ReadPreviewPicture(name, PreviewPicture::kDialogSide);
  });
}

QString RunFilePaths(const QByteArray& bytes) {
  const QString fit = RunFitPath(bytes);
  const QString preview = RunPreviewPath(bytes);
  return fit.isEmpty() ? preview : fit;
}
