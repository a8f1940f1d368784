#include "bitmapheader.h"

#include <bit>
#include <climits>

#include "fileerrors.h"
#include "pictureerrors.h"
#include "picturelimits.h"

namespace {

constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
// From this size on the information header holds the bit-field masks itself.
constexpr std::uint32_t kInfoHeaderWithMasksSize = 52;
constexpr std::uint64_t kMasksSize = 12;

using Bytes = std::span<const std::uint8_t>;

void Need(Bytes file, std::uint64_t end) {
  if (end > file.size()) throw EReadError();
}

[[nodiscard]] std::uint32_t U16(Bytes file, std::uint64_t offset) {
  Need(file, offset + 2);
  return file[offset] | (file[offset + 1] << 8);
}

[[nodiscard]] std::uint32_t U32(Bytes file, std::uint64_t offset) {
  return U16(file, offset) | (U16(file, offset + 2) << 16);
}

[[nodiscard]] std::int32_t S32(Bytes file, std::uint64_t offset) {
  return static_cast<std::int32_t>(U32(file, offset));
}

// A mask must be one run of bits inside the pixel, and no two masks may share a bit.
void CheckMasks(const std::array<std::uint32_t, 3>& masks, int bitCount) {
  const std::uint64_t pixelBits = (std::uint64_t{1} << bitCount) - 1;
  for (const std::uint32_t mask : masks) {
    if (mask > pixelBits) throw EInvalidGraphic();
    if (mask != 0 && !std::has_single_bit((mask >> std::countr_zero(mask)) + std::uint64_t{1}))
      throw EInvalidGraphic();
  }
  if ((masks[0] & masks[1]) != 0 || (masks[0] & masks[2]) != 0 || (masks[1] & masks[2]) != 0)
    throw EInvalidGraphic();
}

[[nodiscard]] std::array<std::uint32_t, 3> DefaultMasks(int bitCount) {
  if (bitCount == 16) return {0x7C00, 0x03E0, 0x001F};
  return {0xFF0000, 0x00FF00, 0x0000FF};
}

struct TableLayout {
  std::uint64_t start = 0;
  std::uint64_t count = 0;
  std::uint64_t entrySize = 0;
};

// The OS/2 core header: unsigned 16-bit sizes, rows always bottom-up, a full colour table of
// three-byte entries.
TableLayout ReadCoreHeader(Bytes file, BitmapHeader& header) {
  const std::uint64_t at = kFileHeaderSize;
  header.width = static_cast<int>(U16(file, at + 4));
  header.height = static_cast<int>(U16(file, at + 6));
  if (U16(file, at + 8) != 1) throw EInvalidGraphic();
  header.bitCount = static_cast<int>(U16(file, at + 10));
  if (header.bitCount != 1 && header.bitCount != 4 && header.bitCount != 8 && header.bitCount != 24)
    throw EInvalidGraphic();
  header.masks = DefaultMasks(header.bitCount);
  const std::uint64_t count = header.bitCount <= 8 ? std::uint64_t{1} << header.bitCount : 0;
  return {at + kCoreHeaderSize, count, 3};
}

[[nodiscard]] BitmapCompression CompressionOf(std::uint32_t value, int bitCount) {
  if (value == 0) return BitmapCompression::None;
  if (value == 1 && bitCount == 8) return BitmapCompression::Rle8;
  if (value == 2 && bitCount == 4) return BitmapCompression::Rle4;
  if (value == 3 && (bitCount == 16 || bitCount == 32)) return BitmapCompression::BitFields;
  throw EInvalidGraphic();
}

TableLayout ReadInfoHeader(Bytes file, std::uint32_t headerSize, BitmapHeader& header) {
  const std::uint64_t at = kFileHeaderSize;
  Need(file, at + headerSize);
  const std::int32_t width = S32(file, at + 4);
  const std::int32_t height = S32(file, at + 8);
  if (U16(file, at + 12) != 1) throw EInvalidGraphic();
  header.bitCount = static_cast<int>(U16(file, at + 14));
  if (header.bitCount != 1 && header.bitCount != 4 && header.bitCount != 8 &&
      header.bitCount != 16 && header.bitCount != 24 && header.bitCount != 32)
    throw EInvalidGraphic();
  header.compression = CompressionOf(U32(file, at + 16), header.bitCount);
  if (width < 0 || height == INT_MIN) throw EInvalidGraphic();
  header.width = width;
  header.height = height < 0 ? -height : height;
  header.topDown = height < 0;

  std::uint64_t tableStart = at + headerSize;
  header.masks = DefaultMasks(header.bitCount);
  if (header.compression == BitmapCompression::BitFields) {
    const std::uint64_t masksAt = headerSize >= kInfoHeaderWithMasksSize ? at + 40 : tableStart;
    if (headerSize < kInfoHeaderWithMasksSize) tableStart += kMasksSize;
    header.masks = {U32(file, masksAt), U32(file, masksAt + 4), U32(file, masksAt + 8)};
  }
  // Deeper pixels may carry an optional colour table; it is not used, so it is not read.
  if (header.bitCount > 8) return {tableStart, 0, 4};
  const std::uint64_t fullTable = std::uint64_t{1} << header.bitCount;
  const std::uint32_t used = U32(file, at + 32);
  if (used > fullTable) throw EInvalidGraphic();
  return {tableStart, used == 0 ? fullTable : used, 4};
}

}  // namespace

BitmapHeader ReadBitmapHeader(Bytes file) {
  Need(file, kFileHeaderSize);
  if (file[0] != 'B' || file[1] != 'M') throw EInvalidGraphic();
  const std::uint64_t pixelOffset = U32(file, 10);
  const std::uint32_t headerSize = U32(file, kFileHeaderSize);

  BitmapHeader header;
  TableLayout table;
  if (headerSize == kCoreHeaderSize)
    table = ReadCoreHeader(file, header);
  else if (headerSize >= kInfoHeaderSize)
    table = ReadInfoHeader(file, headerSize, header);
  else
    throw EInvalidGraphic();
  if (static_cast<qint64>(header.width) * header.height > kMaxPicturePixels ||
      header.width > kMaxPictureWidth)
    throw EInvalidGraphic();
  if (header.bitCount == 16 || header.bitCount == 32) CheckMasks(header.masks, header.bitCount);

  const std::uint64_t tableEnd = table.start + table.count * table.entrySize;
  Need(file, tableEnd);
  header.colours.reserve(static_cast<qsizetype>(table.count));
  for (std::uint64_t entry = table.start; entry < tableEnd; entry += table.entrySize)
    header.colours.append(qRgb(file[entry + 2], file[entry + 1], file[entry]));

  // The pixels may not overlap the headers or the colour table.
  if (pixelOffset < tableEnd) throw EInvalidGraphic();
  Need(file, pixelOffset);
  const Bytes rest = file.subspan(pixelOffset);
  if (header.compression == BitmapCompression::Rle8 ||
      header.compression == BitmapCompression::Rle4) {
    const std::uint64_t announced = U32(file, kFileHeaderSize + 20);
    header.pixels = announced == 0 || announced > rest.size() ? rest : rest.first(announced);
    // Every pixel that the codes leave out is filled in: a few bytes must not buy a huge fill.
    if (static_cast<qint64>(header.pixels.size()) <
        FewestDataBytesFor(static_cast<qint64>(header.width) * header.height))
      throw EInvalidGraphic();
    return header;
  }
  const std::uint64_t stride =
      (static_cast<std::uint64_t>(header.width) * header.bitCount + 31) / 32 * 4;
  Need(rest, stride * static_cast<std::uint64_t>(header.height));
  header.pixels = rest.first(stride * static_cast<std::uint64_t>(header.height));
  return header;
}
