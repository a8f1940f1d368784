/*
 * File names, devices and byte spans all end in one BitmapReader: its constructor settles the
 * headers, then ReadSampled passes them with the device to the run-length or the row decoder.
 */
#include "picture/bitmapreader.h"

#include <QBuffer>
#include <QFile>

#include <new>

#include "picture/bitmaprle.h"
#include "picture/bitmaprows.h"
#include "picture/regularfile.h"

BitmapReader::BitmapReader(QIODevice& device) : file_(device) {
  if (file_.Size() > 0) header_ = ReadBitmapHeader(file_);
}

QImage BitmapReader::ReadSampled(int width, int height) {
  // Also covers the zero-length file, where header_ is empty and must not be dereferenced below.
  if (Width() == 0 || Height() == 0) return QImage();
  QImage result;
  // For a size of no pixels the decoder still runs, with a null image.
  if (width > 0 && height > 0) {
    result = QImage(width, height, QImage::Format_RGB888);
    if (result.isNull()) throw std::bad_alloc();
  }
  if (header_->RunLength()) {
    ReadBitmapRleSampled(*header_, file_, result);
  } else {
    ReadBitmapRowsSampled(*header_, file_, result);
  }
  return result;
}

QImage ReadBitmap(QIODevice& device) {
  BitmapReader reader(device);
  return reader.ReadSampled(reader.Width(), reader.Height());
}

QImage ReadBitmapFile(const QString& fileName) {
  QFile file;
  OpenRegularFile(file, fileName);
  return ReadBitmap(file);
}

QImage DecodeBitmap(std::span<const std::uint8_t> file) {
  // Wraps the caller's bytes without copying; they are needed only until this call returns.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()),
                                             static_cast<qsizetype>(file.size()));
  QBuffer device(&bytes);
  device.open(QIODevice::ReadOnly);
  return ReadBitmap(device);
}
