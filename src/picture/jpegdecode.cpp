/*
 * Decodes JPEG bytes held in memory through a JpegDecompressor, whose constructor already parses
 * and checks the header, so sizes are known before Start.
 */
#include "picture/jpegdecode.h"

#include "picture/jpegdecompressor.h"

QSize ReadJpegSize(const QByteArray& bytes) {
  const JpegDecompressor decompressor(bytes);
  return {decompressor.Width(), decompressor.Height()};
}

QImage DecodeJpeg(const QByteArray& bytes) {
  JpegDecompressor decompressor(bytes);
  QImage bitmap(decompressor.Width(), decompressor.Height(), QImage::Format_RGB888);
  decompressor.Start();
  // Written through scanLine, since QImage pads each row to a 32-bit boundary.
  for (int y = 0; y < bitmap.height(); ++y) decompressor.ReadRow(bitmap.scanLine(y));
  decompressor.Finish();
  return bitmap;
}
