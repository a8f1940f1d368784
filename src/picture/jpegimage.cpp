/*
 * Keeps a picture as encoded bytes, a bitmap or both, and makes the missing form on demand.
 * Loading or assigning replaces one form and drops the other; SaveToBytes and Bitmap then fill the
 * gap once and cache the result. The two flags, not the contents, say which forms exist, so empty
 * bytes or a null bitmap still count as present.
 */
#include "picture/jpegimage.h"

#include <QFile>
#include <QPainter>

#include <algorithm>

#include "base/fileerrors.h"
#include "picture/jpegdecode.h"
#include "picture/jpegencode.h"
#include "picture/nearestsampling.h"
#include "picture/regularfile.h"

void TJPEGImage::LoadFromBytes(QByteArray bytes) {
  // The header is read before anything changes, so a rejected stream leaves the image as it was.
  const QSize size = bytes.isEmpty() ? QSize(0, 0) : ReadJpegSize(bytes);
  encoded_ = std::move(bytes);
  hasEncoded_ = true;
  bitmap_ = QImage();
  hasBitmap_ = false;
  width_ = size.width();
  height_ = size.height();
}

void TJPEGImage::LoadFromFile(const QString& path) {
  QFile file;
  OpenRegularFile(file, path);
  QByteArray bytes = file.readAll();
  // readAll returns whatever it got before a failure, so the error is checked separately.
  if (file.error() != QFileDevice::NoError) throw EReadError();
  LoadFromBytes(std::move(bytes));
}

void TJPEGImage::Assign(const QImage& bitmap) {
  encoded_ = QByteArray();
  hasEncoded_ = false;
  bitmap_ = bitmap.convertToFormat(QImage::Format_RGB888);
  hasBitmap_ = true;
  width_ = bitmap_.width();
  height_ = bitmap_.height();
}

QByteArray TJPEGImage::SaveToBytes() {
  if (!hasEncoded_) {
    // The result is cached, so a later change of quality has no effect until another bitmap is
    // assigned.
    encoded_ = hasBitmap_ ? EncodeJpeg(bitmap_, quality_) : QByteArray();
    hasEncoded_ = true;
  }
  return encoded_;
}

void TJPEGImage::Draw(QPainter& painter, const QRect& target) {
  if (Empty()) return;
  const QImage& bitmap = Bitmap();
  if (bitmap.isNull() || target.isEmpty()) return;
  if (target.size() == bitmap.size()) {
    painter.drawImage(target.topLeft(), bitmap);
    return;
  }
  // Only the part of the rectangle that can reach the device is sampled.
  QRect visible = target;
  if (painter.device() != nullptr && painter.worldTransform().isIdentity()) {
    visible &= QRect(0, 0, painter.device()->width(), painter.device()->height());
  }
  if (visible.isEmpty()) return;
  QImage scaled(visible.size(), bitmap.format());
  // The full target goes in, shifted, so the scale stays right when clipped: a target from x = -50
  // to 149 gives a 150-pixel strip whose rectangle still starts at -50.
  DrawNearest(scaled, target.translated(-visible.topLeft()), bitmap);
  painter.drawImage(visible.topLeft(), scaled);
}

const QImage& TJPEGImage::Bitmap() {
  if (!hasBitmap_ && hasEncoded_) {
    // A failed decode is reported once: the image keeps an empty bitmap and draws nothing.
    hasBitmap_ = true;
    // Zeroed before decoding, so that if DecodeJpeg throws, the size matches the empty bitmap.
    width_ = 0;
    height_ = 0;
    bitmap_ = DecodeJpeg(encoded_);
    width_ = bitmap_.width();
    height_ = bitmap_.height();
  }
  return bitmap_;
}

bool TJPEGImage::Empty() const { return !hasEncoded_ && !hasBitmap_; }

bool TJPEGImage::HasEncodedData() const { return hasEncoded_; }

bool TJPEGImage::HasBitmap() const { return hasBitmap_; }

int TJPEGImage::Width() const { return width_; }

int TJPEGImage::Height() const { return height_; }

int TJPEGImage::CompressionQuality() const { return quality_; }

void TJPEGImage::SetCompressionQuality(int quality) { quality_ = std::clamp(quality, 1, 100); }
