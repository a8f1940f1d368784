/*
 * Checks the bytes TJPEGImage writes at quality 70. One test compares them with cjpeg's output for
 * several pictures. The other splits one saved stream into marker segments with Parse and compares
 * markers, header fields, tables and scan layout with fixed values, so it needs no second encoder
 * and shows which part of the format has changed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "jpegfixtures.h"
#include "picture/jpegimage.h"
#include "qtprinters.h"
#include "samecontent.h"

namespace {

struct EncodeCase {
  const char* name;
  const char* picture;
  QSize size;
};

void PrintTo(const EncodeCase& encoded, std::ostream* out) { *out << encoded.name; }

class StoredFormatIdentity : public testing::TestWithParam<EncodeCase> {};

QByteArray SaveAtQuality70(const QImage& picture) {
  TJPEGImage image;
  image.SetCompressionQuality(70);
  image.Assign(picture);
  return image.SaveToBytes();
}

TEST_P(StoredFormatIdentity, SavedBytesEqualTheIndependentEncoder) {
  const QImage picture = MakePicture(QString::fromLatin1(GetParam().picture), GetParam().size);
  // The comparison is byte for byte, so cjpeg must use the same float DCT: another method may
  // round some coefficients differently. The -baseline switch holds quantisation entries to 8
  // bits.
  const QByteArray expected = Cjpeg(picture, {"-dct", "float", "-quality", "70", "-baseline"});
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_TRUE(SameBytes(SaveAtQuality70(picture), expected));
}

// The last size leaves 13 pixels over in both directions after whole 16-pixel units (301 = 18 x 16
// + 13, 77 = 4 x 16 + 13), so the encoder must pad the right and bottom edges.
const EncodeCase kStoredFormatIdentityRows[] = {
    {"gradient", "gradient", {300, 300}},
    {"noise", "noise", {300, 300}},
    {"shapes", "shapes", {300, 300}},
    {"stripes", "stripes", {300, 300}},
    {"odd_size_partial_blocks", "shapes", {301, 77}},
};

INSTANTIATE_TEST_SUITE_P(Pictures, StoredFormatIdentity,
                         ::testing::ValuesIn(kStoredFormatIdentityRows), RowName());

// One marker segment of the header: its marker byte and payload (after the length).
struct Segment {
  int marker;
  QByteArray payload;
};

// The segments up to and including SOS, then the entropy-coded data up to EOI.
struct ParsedStream {
  std::vector<Segment> segments;
  QByteArray entropyData;
  bool endsWithEoi = false;
};

// Plain char may be signed, and 0xFF would then read as -1 and match none of the marker values.
int Byte(const QByteArray& bytes, qsizetype at) { return static_cast<uchar>(bytes[at]); }

int Word(const QByteArray& bytes, qsizetype at) {
  return Byte(bytes, at) << 8 | Byte(bytes, at + 1);
}

// Without a start-of-image marker the result has no segments, and the caller's check of the marker
// list then fails.
ParsedStream Parse(const QByteArray& stream) {
  ParsedStream parsed;
  if (stream.size() < 4 || Word(stream, 0) != 0xFFD8) return parsed;
  parsed.segments.push_back({0xD8, {}});
  qsizetype at = 2;
  while (at + 4 <= stream.size() && Byte(stream, at) == 0xFF) {
    const int marker = Byte(stream, at + 1);
    const int length = Word(stream, at + 2);
    // The stored length counts its own two bytes but not the marker. The JFIF segment, of length
    // 16, thus has 14 bytes of payload and moves the position on by 18.
    parsed.segments.push_back({marker, stream.mid(at + 4, length - 2)});
    at += 2 + length;
    // What follows the scan header is entropy-coded data without a length, so walking by segments
    // has to end here.
    if (marker == 0xDA) break;
  }
  parsed.endsWithEoi = stream.endsWith("\xFF\xD9");
  // The last two bytes are dropped whether or not they are the end marker; endsWithEoi tells
  // which.
  parsed.entropyData = stream.mid(at, stream.size() - at - 2);
  return parsed;
}

// The first row (natural order) of a table written in zigzag order.
std::vector<int> FirstRow(const QByteArray& dqtPayload) {
  static constexpr int kZigzagOfFirstRow[8] = {0, 1, 5, 6, 14, 15, 27, 28};
  std::vector<int> row;
  // The added 1 skips the byte with precision and table number. This indexing holds for 8-bit
  // entries, which the caller checks first.
  for (int position : kZigzagOfFirstRow) row.push_back(Byte(dqtPayload, 1 + position));
  return row;
}

TEST(StoredFormat, HasTheMarkersFieldsAndTablesOfTheFormat) {
  TJPEGImage image;
  image.SetCompressionQuality(70);
  image.Assign(MakePicture("shapes", {300, 300}));
  const ParsedStream parsed = Parse(image.SaveToBytes());

  std::vector<int> markers;
  for (const Segment& segment : parsed.segments) markers.push_back(segment.marker);
  // An assertion that stops the test, because the segment indices 1 to 9 used below rely on
  // exactly this order.
  ASSERT_EQ(markers,
            (std::vector<int>{0xD8, 0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA}));
  EXPECT_TRUE(parsed.endsWithEoi);

  const QByteArray& jfif = parsed.segments[1].payload;
  EXPECT_EQ(jfif.size(), 14);  // length 16
  EXPECT_TRUE(jfif.startsWith(QByteArray("JFIF\0", 5)));
  // Version 1.01, no density unit, a density of 1 by 1 and no thumbnail.
  EXPECT_EQ(jfif.mid(5), QByteArray("\x01\x01\x00\x00\x01\x00\x01\x00\x00", 9));

  const QByteArray& luminance = parsed.segments[2].payload;
  const QByteArray& chrominance = parsed.segments[3].payload;
  EXPECT_EQ(Byte(luminance, 0), 0x00);    // 8-bit entries, table 0
  EXPECT_EQ(Byte(chrominance, 0), 0x01);  // 8-bit entries, table 1
  // Quality 70 scales the standard tables to 60 percent: 16 becomes (16 x 60 + 50) / 100 = 10, and
  // 61 becomes 37.
  EXPECT_EQ(FirstRow(luminance), (std::vector<int>{10, 7, 6, 10, 14, 24, 31, 37}));
  EXPECT_EQ(FirstRow(chrominance), (std::vector<int>{10, 11, 14, 28, 59, 59, 59, 59}));

  // Precision 8, height, width, then Y 2x2 table 0, Cb and Cr 1x1 table 1.
  EXPECT_EQ(parsed.segments[4].payload,
            QByteArray("\x08\x01\x2C\x01\x2C\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 15));

  std::vector<int> huffmanTables;
  // The high half of the byte is 0 for DC and 1 for AC, and the low half is the table number.
  for (int i = 5; i < 9; ++i) huffmanTables.push_back(Byte(parsed.segments[i].payload, 0));
  EXPECT_EQ(huffmanTables, (std::vector<int>{0x00, 0x10, 0x01, 0x11}));

  // All three components interleaved, full spectrum, no successive approximation.
  EXPECT_EQ(parsed.segments[9].payload, QByteArray("\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 10));
  // Data bytes of FF are followed by a stuffed 00, so any other follower would be a marker. This
  // rules out restart markers too.
  for (qsizetype i = 0; i + 1 < parsed.entropyData.size(); ++i) {
    if (Byte(parsed.entropyData, i) == 0xFF) {
      ASSERT_EQ(Byte(parsed.entropyData, i + 1), 0x00) << "marker inside the scan at " << i;
    }
  }
}

}  // namespace
