#include "picture/otherpicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <functional>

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

namespace {

// A reader of the kind named alone: the content picks no other one.
void ReadOnlyAs(QImageReader& reader, const QByteArray& format) {
  reader.setFormat(format);
  reader.setDecideFormatFromContent(false);
  reader.setAutoTransform(false);
}

// The bytes the picture that the reader's header describes takes decoded, once it is found
// within the bounds; start is the data's beginning (a GIF's screen size is there) and
// totalBytes its length.
qint64 DecodedBytes(QImageReader& reader, const QByteArray& start, const QByteArray& format,
                    qint64 totalBytes) {
  const QSize frame = reader.size();
  if (!frame.isValid() || frame.isEmpty()) {
    Refuse(reader.error() == QImageReader::UnknownError ? QStringLiteral("its size cannot be read")
                                                        : reader.errorString());
  }
  const QSize size = frame.expandedTo(GifScreenSize(start, format));
  const qint64 pixels = qint64(size.width()) * size.height();
  if (pixels > kMaxPicturePixels || size.width() > kMaxPictureWidth) {
    Refuse(QStringLiteral("it is %1 x %2 pixels, more than %3 in all")
               .arg(size.width())
               .arg(size.height())
               .arg(kMaxPicturePixels));
  }
  // A few bytes must not buy the decoding of a vast picture whose missing rows are filled in:
  // the same bound as for JPEG and bitmap data (no compression of these kinds gets near it).
  if (totalBytes < FewestDataBytesFor(pixels)) {
    Refuse(QStringLiteral("%1 bytes cannot hold a picture of %2 x %3 pixels")
               .arg(totalBytes)
               .arg(size.width())
               .arg(size.height()));
  }
  const int bits = QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
  return pixels * std::max<qint64>(kDecodedBytesPerPixel, bits / 8);
}

// Decodes bytes within the bounds; beforeRead gets the decoded size once it is known to be
// within them.
QImage Decode(const QByteArray& bytes, const QByteArray& format,
              const std::function<void(qint64)>& beforeRead) {
  if (format == "png" && !PngChunksFit(bytes)) Refuse(QStringLiteral("its data is cut short"));
  QByteArray data = bytes;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  ReadOnlyAs(reader, format);
  beforeRead(DecodedBytes(reader, bytes, format, bytes.size()));
  // Qt's own budget (128 MB by default) is the process's; it is raised to ours, which the
  // size checked before keeps to.
  QImageReader::setAllocationLimit(int(kMaxDecodedBytes / (1024 * 1024)) + 1);
  QImage image;
  if (!reader.read(&image) || image.isNull()) Refuse(reader.errorString());
  return image;
}

// The bytes a PNG file's picture takes decoded, from its header chunk (which comes first),
// without the PNG library: that reads on to the data and takes memory for what other chunks
// claim before the chunks are checked. Zero for a header it cannot tell; the decode then says.
qint64 PngDecodedBytes(QIODevice& file) {
  const QByteArray start = file.peek(26);
  if (start.size() < 26 || start.mid(12, 4) != "IHDR") return 0;
  const auto word = [&](int at) {
    qint64 value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(start[at + i]);
    return value;
  };
  const qint64 pixels = word(16) * word(20);
  if (pixels > kMaxPicturePixels) return 0;
  // Sixteen bits a channel decode to 8 bytes a pixel.
  return pixels * (start[24] == 16 ? 2 : 1) * kDecodedBytesPerPixel;
}

}  // namespace

DecodedPicture DecodeOtherPicture(const QByteArray& bytes, const QByteArray& format) {
  DecodedPicture decoded;
  decoded.picture = Decode(bytes, format, [&](qint64 decodedBytes) {
    decoded.room = PictureDecodeMemory().Take(decodedBytes);
  });
  return decoded;
}

DecodedPicture ReadOtherPictureFile(const QString& path, const QByteArray& format) {
  QFile file;
  OpenRegularFile(file, path);
  if (file.size() > kMaxFileBytes) {
    Refuse(QStringLiteral("the file holds %1 bytes, more than any picture of at most %2 pixels")
               .arg(file.size())
               .arg(kMaxPicturePixels));
  }
  // The room covers the file's bytes too: they are read only once it is there.
  qint64 decodedBytes = 0;
  if (format == "png") {
    decodedBytes = PngDecodedBytes(file);
  } else {
    QImageReader header(&file);
    ReadOnlyAs(header, format);
    decodedBytes = DecodedBytes(header, file.peek(16), format, file.size());
    file.seek(0);
  }
  DecodedPicture decoded;
  decoded.room = PictureDecodeMemory().Take(file.size() + decodedBytes);
  decoded.picture = Decode(file.readAll(), format, [](qint64) {});
  return decoded;
}
