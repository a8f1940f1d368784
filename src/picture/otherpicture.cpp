#include "picture/otherpicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "base/exception.h"
#include "picture/picturelimits.h"
#include "picture/regularfile.h"

namespace {

constexpr qint64 kDecodedBytesPerPixel = 4;
constexpr qint64 kMaxDecodedBytes = kMaxPicturePixels * kDecodedBytesPerPixel;
// No picture within the bounds is stored in more than this (an uncompressed TIFF of the
// largest one, and room for its tags).
constexpr qint64 kMaxFileBytes = kMaxDecodedBytes + 64 * 1024 * 1024;

[[noreturn]] void Refuse(const QString& reason) { throw Exception(reason); }

// Qt's GIF reader draws every frame on a canvas of the screen size that the file's header
// names, which may be far larger than the frame it reports.
QSize GifScreenSize(const QByteArray& bytes, const QByteArray& format) {
  constexpr qsizetype kScreenEnd = 10;
  if (format != "gif" || bytes.size() < kScreenEnd) return {};
  const auto word = [&](qsizetype at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
  };
  return {word(6), word(8)};
}

// A PNG whose chunks claim more bytes than it holds makes the PNG library take memory for the
// claim (gigabytes for a few hundred bytes) before it finds the data missing: every chunk up to
// the end must lie within the bytes.
bool PngChunksFit(const QByteArray& bytes) {
  static const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
  if (!bytes.startsWith(kSignature)) return true;  // the reader says what it is not
  constexpr qsizetype kChunkFrame = 12;            // length, type and checksum
  qsizetype at = kSignature.size();
  while (at + kChunkFrame <= bytes.size()) {
    qint64 length = 0;
    for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<unsigned char>(bytes[at + i]);
    if (at + kChunkFrame + length > bytes.size()) return false;
    if (bytes.mid(at + 4, 4) == "IEND") return true;
    at += kChunkFrame + length;
  }
  return false;
}

}  // namespace

QByteArray OtherPictureFormat(const QString& extensionOrType) {
  QString name = extensionOrType.toLower();
  if (name.startsWith(QLatin1String("image/"))) name = name.mid(6);
  if (name == QLatin1String("tif")) name = QStringLiteral("tiff");
  static const QStringList kKinds{"png", "gif", "tiff", "webp"};
  if (!kKinds.contains(name)) return {};
  const QByteArray format = name.toLatin1();
  return QImageReader::supportedImageFormats().contains(format) ? format : QByteArray();
}

QImage DecodeOtherPicture(const QByteArray& bytes, const QByteArray& format) {
  QByteArray data = bytes;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  // Only the reader of the kind named: the content picks no other one.
  reader.setDecideFormatFromContent(false);
  reader.setAutoTransform(false);
  if (format == "png" && !PngChunksFit(bytes)) Refuse(QStringLiteral("its data is cut short"));
  const QSize frame = reader.size();
  if (!frame.isValid() || frame.isEmpty()) {
    Refuse(reader.error() == QImageReader::UnknownError ? QStringLiteral("its size cannot be read")
                                                        : reader.errorString());
  }
  const QSize size = frame.expandedTo(GifScreenSize(bytes, format));
  const qint64 pixels = qint64(size.width()) * size.height();
  if (pixels > kMaxPicturePixels || size.width() > kMaxPictureWidth) {
    Refuse(QStringLiteral("it is %1 x %2 pixels, more than %3 in all")
               .arg(size.width())
               .arg(size.height())
               .arg(kMaxPicturePixels));
  }
  // A few bytes must not buy the decoding of a vast picture whose missing rows are filled in:
  // the same bound as for JPEG and bitmap data (no compression of these kinds gets near it).
  if (bytes.size() < FewestDataBytesFor(pixels)) {
    Refuse(QStringLiteral("%1 bytes cannot hold a picture of %2 x %3 pixels")
               .arg(bytes.size())
               .arg(size.width())
               .arg(size.height()));
  }
  // Qt's own budget (128 MB by default) is the process's; it is raised to ours, which the
  // size checked above keeps to.
  QImageReader::setAllocationLimit(int(kMaxDecodedBytes / (1024 * 1024)) + 1);
  QImage image;
  if (!reader.read(&image) || image.isNull()) Refuse(reader.errorString());
  return image;
}

QImage ReadOtherPictureFile(const QString& path, const QByteArray& format) {
  QFile file;
  OpenRegularFile(file, path);
  if (file.size() > kMaxFileBytes) {
    Refuse(QStringLiteral("the file holds %1 bytes, more than any picture of at most %2 pixels")
               .arg(file.size())
               .arg(kMaxPicturePixels));
  }
  return DecodeOtherPicture(file.readAll(), format);
}
