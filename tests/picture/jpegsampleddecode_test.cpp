/*
 * Compares two ways of decoding a JPEG with a plainer one: decoding straight to a target size
 * against a whole decode drawn nearest, and reading from a device in chunks against reading from
 * memory. The case tables combine the fixtures' stream kinds with target sizes or chunk lengths,
 * and the pixels must be identical. The remaining tests give empty, foreign or failing input and
 * compare the error text.
 */
#include "picture/jpegsampleddecode.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include "jpegfixtures.h"
#include "messageof.h"
#include "picture/jpegdecode.h"
#include "picture/jpegdecompressor.h"
#include "picture/jpegimage.h"
#include "picture/nearestsampling.h"
#include "qtprinters.h"
#include "samecontent.h"

namespace {

struct SampledCase {
  std::string name;
  StreamKind stream;
  QSize size;
  const char* sizeName;
};

// Crosses the stream kinds with sizes chosen around 203 x 157, the one called same. For example,
// 300 x 40 enlarges the width while reducing the height, so the two directions cannot share one
// scale.
std::vector<SampledCase> SampledCases() {
  const std::vector<std::pair<QSize, const char*>> sizes = {
      {{37, 23}, "reduced"}, {{500, 400}, "enlarged"}, {{300, 40}, "wider_and_lower"},
      {{203, 157}, "same"},  {{1, 1}, "one_pixel"},    {{203, 3}, "three_rows"},
  };
  std::vector<SampledCase> cases;
  for (const StreamKind& stream : StreamKinds()) {
    for (const auto& [size, sizeName] : sizes) {
      cases.push_back({std::string(stream.name) + "_" + sizeName, stream, size, sizeName});
    }
  }
  return cases;
}

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const SampledCase& sampled, std::ostream* out) {
  *out << sampled.stream.name << " to " << sampled.sizeName;
}

class SampledDecode : public testing::TestWithParam<SampledCase> {};

TEST_P(SampledDecode, EqualsTheWholeDecodeDrawnNearest) {
  const QByteArray stream = MakeStream(GetParam().stream);
  TJPEGImage whole;
  whole.LoadFromBytes(stream);
  QImage expected(GetParam().size, QImage::Format_RGB888);
  // Bitmap() has to supply decoded pixels here, since loading alone leaves the image without a
  // bitmap.
  DrawNearest(expected, expected.rect(), whole.Bitmap());

  const QImage sampled =
      DecodeJpegSampled(stream, GetParam().size.width(), GetParam().size.height());
  ASSERT_EQ(sampled.format(), QImage::Format_RGB888);
  EXPECT_TRUE(SamePixels(sampled, expected));
}

INSTANTIATE_TEST_SUITE_P(Streams, SampledDecode, testing::ValuesIn(SampledCases()), RowName());

TEST(SampledDecode, NothingToDrawStillReadsTheStream) {
  const QByteArray stream = MakeStream(StreamKindNamed("baseline_420"));
  EXPECT_TRUE(DecodeJpegSampled(stream, 300, 0).isNull());
  // The bytes are rejected even though a height of 0 asks for no pixels, so an empty target must
  // not skip the header.
  EXPECT_EQ(MessageOf([] { (void)DecodeJpegSampled(QByteArray("BM....", 6), 300, 0); }),
            JpegErrorText(52));
  EXPECT_EQ(MessageOf([] { (void)DecodeJpegSampled(QByteArray(), 300, 300); }), JpegErrorText(41));
}

// Decoding from a device in chunks must give exactly what decoding the same bytes in memory
// gives, whatever the chunk boundaries cut: markers, skipped segments, entropy-coded data.
struct ChunkedCase {
  std::string name;
  StreamKind stream;
  qint64 chunkBytes;
  bool truncated;  // the stream's last third missing: the end-of-data path of both sources
  bool segments;   // an APP1 and a comment segment after SOI, which the library skips over
};

std::vector<ChunkedCase> ChunkedCases() {
  std::vector<ChunkedCase> cases;
  for (const StreamKind& stream : StreamKinds()) {
    const std::string kind = stream.name;
    // A chunk of 1 byte puts a boundary between all neighbouring bytes, which splits each marker
    // and length field; 7 makes the cuts drift against even offsets.
    for (qint64 chunk : {1, 7, 4096}) {
      cases.push_back({kind + "_" + std::to_string(chunk), stream, chunk, false, false});
    }
    cases.push_back({kind + "_5_cut", stream, 5, true, false});
    // With chunks of 100 bytes, skipping the 1000-byte payload has to run on over several refills.
    cases.push_back({kind + "_100_segments", stream, 100, false, true});
  }
  return cases;
}

void PrintTo(const ChunkedCase& row, std::ostream* out) {
  *out << row.stream.name << " in chunks of " << row.chunkBytes << (row.truncated ? ", cut" : "")
       << (row.segments ? ", with skipped segments" : "");
}

// A marker segment of the given marker byte with length bytes of payload.
QByteArray Segment(char marker, int length) {
  QByteArray segment("\xFF");
  segment.append(marker);
  // The length is big-endian and counts its own two bytes but not the marker: 1000 bytes of
  // payload give 1002, stored as 03 EA.
  segment.append(static_cast<char>((length + 2) >> 8)).append(static_cast<char>(length + 2));
  return segment.append(QByteArray(length, 'x'));
}

// The decompressor goes on reading from the device during the decode, so the buffer is declared
// first and destroyed last.
QImage DecodeFromDevice(const QByteArray& bytes, qint64 chunkBytes, QSize size) {
  QBuffer device;
  device.setData(bytes);
  device.open(QIODevice::ReadOnly);
  JpegDecompressor decompressor(device, chunkBytes);
  return DecodeJpegSampled(decompressor, size.width(), size.height());
}

class ChunkedDecode : public testing::TestWithParam<ChunkedCase> {};

TEST_P(ChunkedDecode, EqualsTheDecodeOfTheBytesInMemory) {
  QByteArray stream = MakeStream(GetParam().stream);
  if (GetParam().truncated) stream.truncate(stream.size() * 2 / 3);
  // Offset 2 is just behind the two-byte SOI marker, which has to stay first in the stream.
  if (GetParam().segments) stream.insert(2, Segment('\xE1', 1000) + Segment('\xFE', 250));
  // Read after the cut, so the header must lie within the two thirds that are kept. Decoding at
  // this size leaves out no pixel that could differ.
  const QSize size = ReadJpegSize(stream);
  const QImage expected = DecodeJpegSampled(stream, size.width(), size.height());
  const QImage fromDevice = DecodeFromDevice(stream, GetParam().chunkBytes, size);
  EXPECT_TRUE(SamePixels(fromDevice, expected));
}

INSTANTIATE_TEST_SUITE_P(Streams, ChunkedDecode, testing::ValuesIn(ChunkedCases()), RowName());

// A device that fails after handing out its first bytes.
class FailingDevice : public QIODevice {
 public:
  explicit FailingDevice(QByteArray start) : start_(std::move(start)) { open(ReadOnly); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    // -1 reports an error, whereas a QBuffer simply runs out of data. The cut streams above still
    // decode to a picture; this device must end in an exception.
    if (start_.isEmpty()) return -1;
    const qint64 count = std::min<qint64>(maxSize, start_.size());
    std::copy_n(start_.constData(), count, data);
    start_.remove(0, count);
    return count;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray start_;
};

TEST(ChunkedDecode, ReadFailuresAndRejectedHeaders) {
  const QByteArray stream = MakeStream(StreamKindNamed("baseline_420"));
  EXPECT_EQ(MessageOf([&] {
              FailingDevice device(stream.first(stream.size() / 2));
              JpegDecompressor decompressor(device, 512);
              (void)DecodeJpegSampled(decompressor, 10, 10);
            }),
            QStringLiteral("Stream read error"));
  EXPECT_EQ(MessageOf([] {
              // No decode call follows, so the constructor itself must read the header and pass on
              // the failure.
              FailingDevice device(QByteArray("\xFF"));
              JpegDecompressor decompressor(device);
            }),
            QStringLiteral("Stream read error"));
  // Here the device works and only its content is wrong, so the text is the JPEG error and not the
  // read error.
  EXPECT_EQ(MessageOf([] {
              QBuffer device;
              device.setData("BM....", 6);
              device.open(QIODevice::ReadOnly);
              JpegDecompressor decompressor(device);
            }),
            JpegErrorText(52));
}

}  // namespace
