/*
 * Turns the start of a bitmap file into a checked BitmapHeader. ReadBitmapHeader loads at most 66
 * bytes, lets the header's own size field pick the core or the information reader, and gets back a
 * TableLayout that says where the colour table lies. Only after checking that range does it return
 * to the device for the table, and last it settles the range of the pixels. Header fields are
 * checked against the loaded bytes, the table and the pixels against the size of the whole file.
 */
#include "picture/bitmapheader.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <vector>

#include "base/fileerrors.h"
#include "picture/devicebytes.h"
#include "picture/pictureerrors.h"
#include "picture/picturelimits.h"

namespace {

constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
// From this size on the information header holds the bit-field masks itself.
constexpr std::uint32_t kInfoHeaderWithMasksSize = 52;
constexpr std::uint64_t kMasksSize = 12;
// Every field that is read lies in this many bytes from the start: the masks after an
// information header of 40 bytes end there, as do those inside a longer one.
constexpr std::uint64_t kHeadBytes = kFileHeaderSize + kInfoHeaderWithMasksSize;

using Bytes = std::span<const std::uint8_t>;

// end is one past the last byte needed, so end == size passes. With 64 bits, sums of 32-bit
// numbers from the file cannot wrap round.
void Need(std::uint64_t size, std::uint64_t end) {
  if (end > size) throw EReadError();
}

void Need(Bytes head, std::uint64_t end) { Need(head.size(), end); }

// Little-endian on every host: 0x28 0x00 gives 40. The result is 32 bits wide so that U32 can
// shift it left by 16 without overflow.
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
  // Shifting a 32-bit one by a bitCount of 32 would be undefined, hence the 64-bit one.
  const std::uint64_t pixelBits = (std::uint64_t{1} << bitCount) - 1;
  for (const std::uint32_t mask : masks) {
    if (mask > pixelBits) throw EInvalidGraphic();
    // Shifted down, a single run plus one is a power of two: 0x07E0 gives 0x3F + 1 = 0x40 and
    // passes, 0x05E0 gives 0x2F + 1 = 0x30 and fails. The 64-bit sum keeps a mask of all 32 bits
    // from wrapping to 0. An empty mask is allowed.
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

// start counts from the beginning of the file; a count of 0 means that no table is read.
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
  // A 4-bit picture has 16 entries of 3 bytes, so its table runs from offset 26 to 74.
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

TableLayout ReadInfoHeader(Bytes file, std::uint64_t fileSize, std::uint32_t headerSize,
                           BitmapHeader& header) {
  const std::uint64_t at = kFileHeaderSize;
  // A longer header may reach past the loaded bytes, so its end is checked against the file's size
  // instead.
  Need(fileSize, at + headerSize);
  const std::int32_t width = S32(file, at + 4);
  const std::int32_t height = S32(file, at + 8);
  if (U16(file, at + 12) != 1) throw EInvalidGraphic();
  header.bitCount = static_cast<int>(U16(file, at + 14));
  if (header.bitCount != 1 && header.bitCount != 4 && header.bitCount != 8 &&
      header.bitCount != 16 && header.bitCount != 24 && header.bitCount != 32)
    throw EInvalidGraphic();
  header.compression = CompressionOf(U32(file, at + 16), header.bitCount);
  // INT_MIN has no positive counterpart, so negating it below would overflow.
  if (width < 0 || height == INT_MIN) throw EInvalidGraphic();
  header.width = width;
  header.height = height < 0 ? -height : height;
  header.topDown = height < 0;

  std::uint64_t tableStart = at + headerSize;
  header.masks = DefaultMasks(header.bitCount);
  if (header.compression == BitmapCompression::BitFields) {
    // The masks start at offset 54 either way. After a 40-byte header they stand between header
    // and table, which moves the table to 66; in a longer header they are already counted in
    // headerSize.
    const std::uint64_t masksAt = headerSize >= kInfoHeaderWithMasksSize ? at + 40 : tableStart;
    if (headerSize < kInfoHeaderWithMasksSize) tableStart += kMasksSize;
    header.masks = {U32(file, masksAt), U32(file, masksAt + 4), U32(file, masksAt + 8)};
  }
  // Deeper pixels may carry an optional colour table; it is not used, so it is not read.
  if (header.bitCount > 8) return {tableStart, 0, 4};
  const std::uint64_t fullTable = std::uint64_t{1} << header.bitCount;
  const std::uint32_t used = U32(file, at + 32);
  // Holds the table to 256 entries at most before anything is allocated for it; 0 stands for the
  // full table.
  if (used > fullTable) throw EInvalidGraphic();
  return {tableStart, used == 0 ? fullTable : used, 4};
}

}  // namespace

BitmapHeader ReadBitmapHeader(DeviceBytes& device) {
  const auto fileSize = static_cast<std::uint64_t>(device.Size());
  std::vector<std::uint8_t> headBytes(std::min(fileSize, kHeadBytes));
  device.Read(0, headBytes);
  const Bytes file(headBytes);
  Need(file, kFileHeaderSize);
  if (file[0] != 'B' || file[1] != 'M') throw EInvalidGraphic();
  const std::uint64_t pixelOffset = U32(file, 10);
  const std::uint32_t headerSize = U32(file, kFileHeaderSize);

  BitmapHeader header;
  TableLayout table;
  if (headerSize == kCoreHeaderSize)
    table = ReadCoreHeader(file, header);
  else if (headerSize >= kInfoHeaderSize)
    table = ReadInfoHeader(file, fileSize, headerSize, header);
  else
    throw EInvalidGraphic();
  // The product is taken in 64 bits. The width needs its own limit because a height of 0 makes the
  // product 0 for any width.
  if (static_cast<qint64>(header.width) * header.height > kMaxPicturePixels ||
      header.width > kMaxPictureWidth)
    throw EInvalidGraphic();
  if (header.bitCount == 16 || header.bitCount == 32) CheckMasks(header.masks, header.bitCount);

  // For 8 bits per pixel, a 40-byte header and a full table this is 54 + 256 * 4 = 1078.
  const std::uint64_t tableEnd = table.start + table.count * table.entrySize;
  Need(fileSize, tableEnd);
  std::vector<std::uint8_t> entries(table.count * table.entrySize);
  device.Read(static_cast<qint64>(table.start), entries);
  header.colours.reserve(static_cast<qsizetype>(table.count));
  // Entries are stored blue, green, red; the fourth byte of a four-byte entry is skipped.
  for (std::size_t entry = 0; entry < entries.size(); entry += table.entrySize)
    header.colours.append(qRgb(entries[entry + 2], entries[entry + 1], entries[entry]));

  // The pixels may not overlap the headers or the colour table.
  if (pixelOffset < tableEnd) throw EInvalidGraphic();
  // Must come before the subtraction, which would wrap round for an offset past the end.
  Need(fileSize, pixelOffset);
  const std::uint64_t rest = fileSize - pixelOffset;
  header.pixelOffset = static_cast<qint64>(pixelOffset);
  if (header.RunLength()) {
    // A length of 0 or one beyond the end of the file is not an error here: the codes then run to
    // the end of the file.
    const std::uint64_t announced = U32(file, kFileHeaderSize + 20);
    header.pixelBytes = static_cast<qint64>(announced == 0 || announced > rest ? rest : announced);
    // Every pixel that the codes leave out is filled in: a few bytes must not buy a huge fill.
    if (header.pixelBytes < FewestDataBytesFor(static_cast<qint64>(header.width) * header.height))
      throw EInvalidGraphic();
    return header;
  }
  // Rows are padded: 3 pixels of 24 bits take 12 bytes, not 9.
  header.pixelBytes = header.Stride() * header.height;
  Need(rest, static_cast<std::uint64_t>(header.pixelBytes));
  return header;
}
