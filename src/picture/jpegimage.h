#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

// An in-memory JPEG picture: encoded bytes, a bitmap, or both. Encoding is deferred until the
// bytes are first needed and decoding until the picture is first drawn; copies share the
// bytes and the bitmap (implicit sharing) and keep the compression quality.
class TJPEGImage {
 public:
  static constexpr int kDefaultQuality = 90;

  TJPEGImage() = default;

  // All bytes become the encoded data, any bitmap is dropped, width and height come from the
  // header. Raises "JPEG error #%d" when the header is rejected (52: no start-of-image).
  void LoadFromBytes(QByteArray bytes);
  void LoadFromFile(const QString& path);  // "Cannot open file %s", then as LoadFromBytes

  // Drops the encoded data and any bitmap; keeps a copy of the given bitmap.
  void Assign(const QImage& bitmap);

  // Encodes when there is no encoded data yet (an image without a usable bitmap gets empty
  // encoded data) and returns the encoded bytes.
  [[nodiscard]] QByteArray SaveToBytes();

  // Decodes when there is no bitmap yet, then draws into the rectangle by nearest-pixel
  // sampling. A decode failure raises once; the image then holds an empty bitmap.
  void Draw(QPainter& painter, const QRect& target);
  [[nodiscard]] const QImage& Bitmap();  // decoding as Draw does

  [[nodiscard]] bool Empty() const;
  [[nodiscard]] bool HasEncodedData() const;
  [[nodiscard]] bool HasBitmap() const;
  [[nodiscard]] int Width() const;
  [[nodiscard]] int Height() const;
  [[nodiscard]] int CompressionQuality() const;
  void SetCompressionQuality(int quality);  // clamped to 1..100

 private:
  QByteArray encoded_;
  bool hasEncoded_ = false;
  QImage bitmap_;
  bool hasBitmap_ = false;
  int width_ = 0;
  int height_ = 0;
  int quality_ = kDefaultQuality;
};
