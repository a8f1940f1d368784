/*
 * Builds BMP files byte by byte for tests, and gives pictures as plain RGB bytes for comparison. A
 * form describes header size, bit depth, compression, masks and palette; one function makes pixel
 * rows that fit it, another wraps such rows in headers and colour table. Both take the palette
 * length from the same helper, so indices stay inside the table written. The last two functions
 * turn a file, through ImageMagick, and a QImage into the same tightly packed layout.
 */
#include "bitmapfixture.h"

#include "jpegfixtures.h"

namespace {

// Appends the lowest byte first, whatever the host's byte order: 2835 (0x0B13) in 4 bytes becomes
// 13 0B 00 00.
void PutLe(QByteArray& bytes, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Above 8 bits there is no table, even if coloursUsed is set. Otherwise 0 means the full palette:
// 4 bits give 16 entries.
[[nodiscard]] int TableEntries(const BitmapFixtureForm& form) {
  if (form.bitCount > 8) return 0;
  return form.coloursUsed != 0 ? form.coloursUsed : 1 << form.bitCount;
}

}  // namespace

QByteArray BitmapFixtureFile(const BitmapFixtureForm& form, int width, int height,
                             const QByteArray& pixels) {
  const bool core = form.headerSize == 12;
  // Headers of 52 bytes or more have room for the masks inside; shorter ones get them as 12 extra
  // bytes behind.
  const bool masksAfterHeader = form.compression == 3 && form.headerSize < 52;
  const int entrySize = core ? 3 : 4;
  const int tableStart = 14 + form.headerSize + (masksAfterHeader ? 12 : 0);
  // With a 40-byte header and 256 colours this is 14 + 40 + 256 * 4 = 1078.
  const int pixelOffset = tableStart + TableEntries(form) * entrySize;

  QByteArray file("BM");
  PutLe(file, static_cast<std::uint64_t>(pixelOffset + pixels.size()), 4);
  PutLe(file, 0, 4);
  PutLe(file, static_cast<std::uint64_t>(pixelOffset), 4);
  PutLe(file, static_cast<std::uint64_t>(form.headerSize), 4);
  if (core) {
    PutLe(file, static_cast<std::uint64_t>(width), 2);
    PutLe(file, static_cast<std::uint64_t>(height), 2);
    PutLe(file, 1, 2);
    PutLe(file, static_cast<std::uint64_t>(form.bitCount), 2);
  } else {
    PutLe(file, static_cast<std::uint32_t>(width), 4);
    // A negative height, stored in two's complement, marks rows that run from top to bottom.
    PutLe(file, static_cast<std::uint32_t>(form.topDown ? -height : height), 4);
    PutLe(file, 1, 2);
    PutLe(file, static_cast<std::uint64_t>(form.bitCount), 2);
    PutLe(file, static_cast<std::uint64_t>(form.compression), 4);
    PutLe(file, static_cast<std::uint64_t>(pixels.size()), 4);
    PutLe(file, 2835, 4);
    PutLe(file, 2835, 4);
    PutLe(file, static_cast<std::uint64_t>(form.coloursUsed), 4);
    PutLe(file, 0, 4);
    // Offsets 40, 44 and 48 hold masks 0 to 2; the rest of a longer header is zero.
    for (int at = 40; at < form.headerSize; at += 4)
      PutLe(file, at < 52 && form.compression == 3 ? form.masks[(at - 40) / 4] : 0, 4);
    if (masksAfterHeader)
      for (const std::uint32_t mask : form.masks) PutLe(file, mask, 4);
  }
  for (int i = 0; i < TableEntries(form); ++i) {
    // Blue, green, red: every entry differs in each channel from its neighbours.
    file.append(static_cast<char>((i * 37 + 11) & 0xFF));
    file.append(static_cast<char>((i * 101 + 3) & 0xFF));
    file.append(static_cast<char>((255 - i * 53) & 0xFF));
    if (!core) file.append('\0');
  }
  file.append(pixels);
  return file;
}

QByteArray BitmapFixtureRows(const BitmapFixtureForm& form, int width, int height) {
  // Rows are padded to 4 bytes: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16.
  const int stride = (width * form.bitCount + 31) / 32 * 4;
  const int entries = TableEntries(form);
  QByteArray rows(stride * height, '\0');
  // A fixed seed, so equal forms and sizes give equal rows.
  std::uint32_t state = 12345;
  const auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint8_t*>(rows.data()) + y * stride;
    if (form.bitCount > 8) {
      for (int i = 0; i < width * form.bitCount / 8; ++i) row[i] = next() & 0xFF;
      continue;
    }
    for (int x = 0; x < width; ++x) {
      const unsigned index = next() % static_cast<unsigned>(entries);
      const int bit = x * form.bitCount;
      // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0.
      row[bit / 8] |= static_cast<std::uint8_t>(index << (8 - form.bitCount - bit % 8));
    }
  }
  return rows;
}

QByteArray MagickRgb(const QString& path) {
  return RunTool(QStringLiteral("convert"),
                 {path, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgb:-")},
                 {});
}

QByteArray RgbBytes(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  QByteArray bytes;
  // Goes row by row because QImage pads its scan lines to 4 bytes, which the rgb: output does not.
  for (int y = 0; y < rgb.height(); ++y)
    bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), 3 * rgb.width());
  return bytes;
}
