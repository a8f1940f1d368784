/*
 * Tests the bitmap reader by decoding files and comparing pixels or error messages. Well-formed
 * files run as a table of forms: each is written to a temporary folder, read by ImageMagick, then
 * decoded by the reader both whole and at several sizes. Damaged files run as a second table,
 * mostly built by overwriting header fields of one valid 13 x 7 file, and each must raise one of
 * two messages. Single tests below cover damage that is tolerated, the widening of bit fields,
 * empty and missing files, and devices that fail partway through a read.
 */
#include "picture/bitmapreader.h"

#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "bitmapfixture.h"
#include "jpegfixtures.h"
#include "messageof.h"
#include "picture/nearestsampling.h"
#include "qtprinters.h"
#include "samecontent.h"
#include "writefile.h"

namespace {

constexpr int kWidth = 13;  // odd, so every depth pads its rows
constexpr int kHeight = 7;

// Run-length streams for a 13 x 7 picture with runs, odd and even copies, a skip, an early
// end of line, a row left out entirely and the end marker. Bottom row first.
const QByteArray kRle8Stream = [] {
  // A pair with a non-zero count is a run; 0 then 0 ends a line, 0 then 1 ends the picture, 0 then
  // 2 skips right and up, and 0 then 3 or more copies that many pixels. The bottom row is five 3s,
  // a copy of 1 to 5 with one pad byte, and three 7s: 5 + 5 + 3 = 13. In the next row a copy of 3
  // and a skip of 2 right, 1 up lead to x = 5 of the third row, where a run of 8 reaches 13.
  QByteArray s;
  for (const int b : {5, 3, 0, 5, 1, 2,  3, 4, 5,  0, 3, 7, 0, 0, 0, 3, 9, 8, 7, 0,
                      0, 2, 2, 1, 8, 10, 0, 0, 13, 4, 0, 0, 0, 0, 2, 1, 0, 0, 0, 13})
    s.append(static_cast<char>(b));
  for (int i = 0; i < 13; ++i) s.append(static_cast<char>(200 + i));
  // The first 0 pads the copy of 13 bytes to an even 14; 0, 1 is the end marker.
  for (const int b : {0, 0, 1}) s.append(static_cast<char>(b));
  return s;
}();
const QByteArray kRle4Stream = [] {
  QByteArray s;
  // Same layout as the 8-bit stream, but two pixels share a byte and runs alternate between its
  // halves: 5, 0x12 draws 1 2 1 2 1. Copies pad to an even number of bytes, not pixels: 5 pixels
  // take 3 bytes and one pad byte, while 3 pixels take 2 bytes and none.
  for (const int b : {5, 0x12, 0, 5,  0x34, 0x56, 0x70, 0,    3,    0xAB, 0,    0, 0, 3, 0x9F, 0xE0,
                      0, 2,    2, 1,  8,    0xCD, 0,    0,    13,   0x45, 0,    0, 0, 0, 2,    0x11,
                      0, 0,    0, 13, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xC0, 0, 0, 1})
    s.append(static_cast<char>(b));
  return s;
}();

// One well-formed file to test. With ImageMagick options set, SetUp looks at neither form nor
// stream.
struct FormRow {
  const char* name;
  // Made by ImageMagick from the test's source picture when set, else byte by byte.
  const char* imageMagickOptions;
  BitmapFixtureForm form;
  // Null makes SetUp generate uncompressed rows, so a form with compression 1 or 2 has to set it.
  const QByteArray* stream = nullptr;  // the run-length stream of a compressed form
};

// GoogleTest calls this to show a parameter, so a failure names the row instead of dumping its
// bytes.
void PrintTo(const FormRow& row, std::ostream* out) { *out << row.name; }

// Both tests of a form get their own folder and files, since GoogleTest builds a new fixture
// object for each test and QTemporaryDir removes its folder when destroyed.
class BitmapReaderForm : public ::testing::TestWithParam<FormRow> {
 protected:
  // Writes the row's file into dir_ and ImageMagick's reading of it into reference_.
  void SetUp() override {
    const FormRow& row = GetParam();
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("form.bmp"));
    if (row.imageMagickOptions != nullptr) {
      QImage source(kWidth, kHeight, QImage::Format_RGB888);
      // The channels differ in direction, so swapped colours, mirrored rows or shifted columns
      // change the bytes. Red reaches 12 * 19 = 228 and green 6 * 36 = 216, while blue wraps at
      // 256.
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          source.setPixel(x, y, qRgb(x * 19, y * 36, (x * y * 7) % 256));
      const QString sourcePath = dir_.filePath(QStringLiteral("source.ppm"));
      ASSERT_TRUE(source.save(sourcePath, "PPM"));
      QStringList arguments{sourcePath};
      arguments += QString::fromLatin1(row.imageMagickOptions).split(u' ');
      // The options end in a format prefix such as "BMP3:", which must join the path in one
      // argument: "BMP3:" followed by the path of form.bmp. An option string with a trailing space
      // would break this.
      arguments.last() += path_;
      (void)RunTool(QStringLiteral("convert"), arguments, {});
      // Turns a failure recorded by the helper into a fatal one here, so that GoogleTest skips the
      // test body instead of comparing against a missing file.
      ASSERT_FALSE(HasFailure());
    } else {
      const QByteArray pixels =
          row.stream != nullptr ? *row.stream : BitmapFixtureRows(row.form, kWidth, kHeight);
      WriteFile(path_, BitmapFixtureFile(row.form, kWidth, kHeight, pixels));
    }
    reference_ = MagickRgb(path_);
    ASSERT_FALSE(HasFailure());
  }

  QTemporaryDir dir_;
  QString path_;
  QByteArray reference_;
};

// The reference is ImageMagick's reading of the very same file.
TEST_P(BitmapReaderForm, DecodesAsImageMagickDoes) {
  const QImage decoded = ReadBitmapFile(path_);
  ASSERT_EQ(decoded.size(), QSize(kWidth, kHeight));
  EXPECT_TRUE(SameBytes(RgbBytes(decoded), reference_));
}

// Read at another size, a file gives what ImageMagick's picture of it drawn nearest at that
// size gives, although only the rows and pixels taken are read and converted.
TEST_P(BitmapReaderForm, ReadAtAnySizeEqualsTheWholeDrawnNearest) {
  // QImage wraps these bytes without copying, so reference_ must stay unchanged while whole is in
  // use. The stride of 39 is passed because QImage otherwise expects rows padded to 4 bytes.
  const QImage whole(reinterpret_cast<const uchar*>(reference_.constData()), kWidth, kHeight,
                     3 * kWidth, QImage::Format_RGB888);
  QFile file(path_);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Covers shrinking, enlarging, a single pixel, one side growing while the other shrinks, and the
  // unchanged size.
  for (const QSize size : {QSize(5, 3), QSize(29, 17), QSize(1, 1), QSize(40, 2), QSize(2, 16),
                           QSize(kWidth, kHeight)}) {
    QImage expected(size, QImage::Format_RGB888);
    DrawNearest(expected, expected.rect(), whole);
    BitmapReader reader(file);
    EXPECT_TRUE(
        SameBytes(RgbBytes(reader.ReadSampled(size.width(), size.height())), RgbBytes(expected)))
        << size.width() << "x" << size.height();
    // The next reader starts from the file header again, so the position left by this one has to
    // be reset.
    file.seek(0);
  }
}

// Leaves the other fields at their defaults: bottom-up rows, the full colour table and zero masks.
// The helpers below take a form by value and return the changed copy, so they can be nested.
BitmapFixtureForm Form(int headerSize, int bitCount, int compression = 0) {
  BitmapFixtureForm form;
  form.headerSize = headerSize;
  form.bitCount = bitCount;
  form.compression = compression;
  return form;
}

BitmapFixtureForm TopDown(BitmapFixtureForm form) {
  form.topDown = true;
  return form;
}

// Masks belong with compression 3, which the caller has to pass to Form itself.
BitmapFixtureForm Masks(BitmapFixtureForm form, std::uint32_t red, std::uint32_t green,
                        std::uint32_t blue) {
  form.masks = {red, green, blue};
  return form;
}

BitmapFixtureForm ColoursUsed(BitmapFixtureForm form, int count) {
  form.coloursUsed = count;
  return form;
}

// Rows with options test files as ImageMagick writes them; rows with nullptr test layouts built
// here. The header size moves the masks: a 40-byte header has them after it, while the 56- and
// 108-byte ones hold them inside.
const FormRow kBitmapReaderFormRows[] = {
    {"MagickInfoRgb24", "-type TrueColor BMP3:", {}},
    {"MagickInfoPalette8", "-colors 200 -type Palette -compress None BMP3:", {}},
    {"MagickInfoRle8", "-colors 200 -type Palette -compress RLE BMP3:", {}},
    {"MagickInfoPalette4", "-colors 12 -compress None BMP3:", {}},
    {"MagickInfoBilevel1", "-monochrome -compress None BMP3:", {}},
    {"MagickCoreRgb24", "-type TrueColor BMP2:", {}},
    {"MagickCorePalette8", "-colors 200 BMP2:", {}},
    {"MagickV5BitFields565", "-define bmp:subtype=RGB565 BMP:", {}},
    {"Core1", nullptr, Form(12, 1)},
    {"Core4", nullptr, Form(12, 4)},
    {"Core8", nullptr, Form(12, 8)},
    {"Core24", nullptr, Form(12, 24)},
    {"Info1", nullptr, Form(40, 1)},
    {"Info4", nullptr, Form(40, 4)},
    {"Info8ShortColourTable", nullptr, ColoursUsed(Form(40, 8), 20)},
    {"Info16Default555", nullptr, Form(40, 16)},
    {"Info24", nullptr, Form(40, 24)},
    {"Info32DefaultIgnoresTopByte", nullptr, Form(40, 32)},
    {"Info1TopDown", nullptr, TopDown(Form(40, 1))},
    {"Info8TopDown", nullptr, TopDown(Form(40, 8))},
    {"Info24TopDown", nullptr, TopDown(Form(40, 24))},
    {"MasksAfterHeader565", nullptr, Masks(Form(40, 16, 3), 0xF800, 0x07E0, 0x001F)},
    {"MasksAfterHeader32Bgr", nullptr, Masks(Form(40, 32, 3), 0x000000FF, 0x0000FF00, 0x00FF0000)},
    {"MasksInV3Header", nullptr, Masks(Form(56, 32, 3), 0xFF000000, 0x00FF0000, 0x0000FF00)},
    {"MasksInV4HeaderTopDown", nullptr, TopDown(Masks(Form(108, 16, 3), 0x7C00, 0x03E0, 0x001F))},
    {"Rle8WithSkips", nullptr, Form(40, 8, 1), &kRle8Stream},
    {"Rle4WithSkips", nullptr, Form(40, 4, 2), &kRle4Stream},
};

INSTANTIATE_TEST_SUITE_P(Forms, BitmapReaderForm, ::testing::ValuesIn(kBitmapReaderFormRows),
                         RowName());

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray bytes;
  for (const int value : values) bytes.append(static_cast<char>(value));
  return bytes;
}

// Overwrites size bytes at offset with value, lowest byte first, as the format stores numbers: 257
// at offset 46 becomes 01 01 00 00. The file is a copy, so calls can be nested to change several
// fields. The range must lie inside the file.
QByteArray Patched(QByteArray file, int offset, std::uint32_t value, int size = 4) {
  for (int i = 0; i < size; ++i) file[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return file;
}

// A valid 13 x 7 file with 8 bits per pixel and the full colour table: pixels at 1078.
QByteArray Palette8() {
  const BitmapFixtureForm form = Form(40, 8);
  return BitmapFixtureFile(form, kWidth, kHeight, BitmapFixtureRows(form, kWidth, kHeight));
}

// Puts the masks to the test with otherwise valid rows, so a rejection comes from the masks alone.
QByteArray Masked16(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  const BitmapFixtureForm form = Masks(Form(40, 16, 3), red, green, blue);
  return BitmapFixtureFile(form, kWidth, kHeight, BitmapFixtureRows(form, kWidth, kHeight));
}

QByteArray Rle8(std::initializer_list<int> stream) {
  return BitmapFixtureFile(Form(40, 8, 1), kWidth, kHeight, Bytes(stream));
}

// Decodes from memory through a span that only refers to the bytes, so file has to live until the
// call returns.
QImage Decoded(const QByteArray& file) {
  return DecodeBitmap(
      std::span(reinterpret_cast<const std::uint8_t*>(file.constData()), file.size()));
}

const QString kReadError = QStringLiteral("Stream read error");
const QString kNotValid = QStringLiteral("Bitmap image is not valid");

// A function pointer rather than finished bytes: each file is built when its test runs, not while
// the table is initialised.
struct FailureRow {
  const char* name;
  QByteArray (*make)();
  const QString* message;
};

void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.name; }

class BitmapReaderFailure : public ::testing::TestWithParam<FailureRow> {};

TEST_P(BitmapReaderFailure, RaisesItsMessage) {
  const QByteArray file = GetParam().make();
  EXPECT_EQ(MessageOf([&] { (void)Decoded(file); }), *GetParam().message);
}

// Unless a row says otherwise, offsets are those of the 40-byte header: 10 pixel start, 14 header
// size, 18 width, 22 height, 26 planes, 28 bit count, 30 compression, 46 colours used. 15000 x
// 15000 is 225,000,000 pixels and passes the limit, failing only for lack of data; 20000 x 12501
// is 250,020,000 and does not. The row of 167,772,167 pixels is below both counts, so its width
// alone rejects it. The gap case uses blue 0x001E to keep bit 0 free, so that its masks do not
// overlap as well.
const FailureRow kBitmapReaderFailureRows[] = {
    {"OneByte", [] { return QByteArray("B"); }, &kReadError},
    {"ThirteenBytes", [] { return Palette8().first(13); }, &kReadError},
    {"FileHeaderOnly", [] { return Palette8().first(14); }, &kReadError},
    {"InfoHeaderCutShort", [] { return Palette8().first(40); }, &kReadError},
    {"ColourTableCutShort", [] { return Palette8().first(600); }, &kReadError},
    {"RowsCutShort", [] { return Palette8().chopped(1); }, &kReadError},
    {"PixelsPastTheEnd",
     [] { return Patched(Palette8(), 10, static_cast<std::uint32_t>(Palette8().size() + 1)); },
     &kReadError},
    {"LargeButUnderTheLimitAndShort",
     [] { return Patched(Patched(Palette8(), 18, 15000), 22, 15000); }, &kReadError},
    {"NotBM", [] { return Patched(Palette8(), 0, 'B' | ('A' << 8), 2); }, &kNotValid},
    {"TwoPlanes", [] { return Patched(Palette8(), 26, 2, 2); }, &kNotValid},
    {"CoreTwoPlanes",
     [] {
       // The core header stores width and height in 2 bytes each, which puts the planes at 14 + 4
       // + 2 + 2 = 22 instead of 26.
       const BitmapFixtureForm form = Form(12, 8);
       return Patched(
           BitmapFixtureFile(form, kWidth, kHeight, BitmapFixtureRows(form, kWidth, kHeight)), 22,
           2, 2);
     },
     &kNotValid},
    {"HeaderOf20Bytes", [] { return Patched(Palette8(), 14, 20); }, &kNotValid},
    {"TwoBitsPerPixel", [] { return Patched(Palette8(), 28, 2, 2); }, &kNotValid},
    {"JpegCompression", [] { return Patched(Palette8(), 30, 4); }, &kNotValid},
    {"Rle8WithFourBits", [] { return Patched(Patched(Palette8(), 28, 4, 2), 30, 1); }, &kNotValid},
    {"MoreColoursThanTheDepthHolds", [] { return Patched(Palette8(), 46, 257); }, &kNotValid},
    {"NegativeWidth", [] { return Patched(Palette8(), 18, 0xFFFFFFF3); }, &kNotValid},
    {"MostNegativeWidth", [] { return Patched(Palette8(), 18, 0x80000000); }, &kNotValid},
    {"MostNegativeHeight", [] { return Patched(Palette8(), 22, 0x80000000); }, &kNotValid},
    {"PastThePixelLimit", [] { return Patched(Patched(Palette8(), 18, 20000), 22, 12501); },
     &kNotValid},
    {"RowWiderThanAPictureHolds",
     [] { return Patched(Patched(Palette8(), 18, 167'772'167), 22, 1); }, &kNotValid},
    {"PixelsInsideTheColourTable", [] { return Patched(Palette8(), 10, 100); }, &kNotValid},
    {"MaskWithAGap", [] { return Masked16(0x7C01, 0x03E0, 0x001E); }, &kNotValid},
    {"MasksOverlap", [] { return Masked16(0x7C00, 0x07E0, 0x001F); }, &kNotValid},
    {"MaskWiderThanThePixel", [] { return Masked16(0x1F0000, 0x03E0, 0x001F); }, &kNotValid},
    {"RleBelowTheLastRow",
     [] {
       // Seven line ends move from row 0 to row 7, one past the last, where the run of 3 then
       // tries to draw.
       return Rle8({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0, 1});
     },
     &kNotValid},
    {"RleSkipPastTheRightEdge",
     [] {
       // 14 to the right from x = 0 passes the width of 13.
       return Rle8({0, 2, 14, 0, 0, 1});
     },
     &kNotValid},
    {"RleSkipPastTheLastRow",
     [] {
       // 8 rows up from row 0 passes the height of 7.
       return Rle8({0, 2, 0, 8, 0, 1});
     },
     &kNotValid},
    // The bounds count from where the stream has got to, not from the corner.
    {"RleSkipFromARunPastTheRightEdge",
     [] {
       // The skip of 4 would fit from x = 0, but after the run of 10 it leads to 14.
       return Rle8({10, 1, 0, 2, 4, 0, 0, 1});
     },
     &kNotValid},
    {"RleSkipFromALaterRowPastTheLastRow",
     [] {
       // Five line ends reach row 5, and the skip of 3 leads to row 8; from row 0 it would fit.
       return Rle8({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 3, 0, 1});
     },
     &kNotValid},
};

INSTANTIATE_TEST_SUITE_P(Damage, BitmapReaderFailure, ::testing::ValuesIn(kBitmapReaderFailureRows),
                         RowName());

// The colour of entry index of the fixtures' colour table.
QRgb FixtureColour(int index) {
  // Has to agree with the table that BitmapFixtureFile writes. Entry 0 is (255, 3, 11) and entry 1
  // is (202, 104, 48); the masks with 0xFF wrap larger or negative results, so red for index 5 is
  // -10, giving 246.
  return qRgb((255 - index * 53) & 0xFF, (index * 101 + 3) & 0xFF, (index * 37 + 11) & 0xFF);
}

// Damaged files that still name every pixel they draw are read; what they leave out or name
// wrongly takes the first colour-table entry.
TEST(BitmapReaderDamage, IndexPastTheColourTableTakesTheFirstEntry) {
  // The table has entries 0 and 1 only, so 2 and 255 lie past it. Four 8-bit pixels fill a row
  // without padding.
  const QImage image =
      Decoded(BitmapFixtureFile(ColoursUsed(Form(40, 8), 2), 4, 1, Bytes({1, 2, 255, 0})));
  ASSERT_EQ(image.size(), QSize(4, 1));
  EXPECT_EQ(image.pixel(0, 0), FixtureColour(1));
  EXPECT_EQ(image.pixel(1, 0), FixtureColour(0));
  EXPECT_EQ(image.pixel(2, 0), FixtureColour(0));
  EXPECT_EQ(image.pixel(3, 0), FixtureColour(0));
}

TEST(BitmapReaderDamage, RleStreamCutShortKeepsWhatItDrew) {
  // A run of 3, then a copy of 5 whose bytes are missing, and no end marker.
  const QImage image = Decoded(BitmapFixtureFile(Form(40, 8, 1), 10, 2, Bytes({3, 1, 0, 5, 2, 2})));
  ASSERT_EQ(image.size(), QSize(10, 2));
  for (int x = 0; x < 10; ++x) {
    // The stream draws the bottom row first, so its run appears at y = 1. The two bytes present of
    // the copy of 5 are not drawn either: pixels 3 and 4 keep entry 0.
    EXPECT_EQ(image.pixel(x, 1), FixtureColour(x < 3 ? 1 : 0)) << x;
    EXPECT_EQ(image.pixel(x, 0), FixtureColour(0)) << x;
  }
}

// A full bit field is white and an empty one black, however many bits the field has.
TEST(BitmapReaderMasks, WidenEveryFieldToTheFullRange) {
  struct Case {
    std::array<std::uint32_t, 3> masks;
    int bitCount;
  };
  // Field widths of 4, 1, 10 and 16 bits: narrower fields must be stretched up to 255, wider ones
  // reduced to it.
  for (const Case& c : {Case{{0x0F00, 0x00F0, 0x000F}, 16}, Case{{0x8000, 0x4000, 0x2000}, 16},
                        Case{{0x3FF00000, 0x000FFC00, 0x000003FF}, 32},
                        Case{{0xFFFF0000, 0x0000FF00, 0x000000FF}, 32}}) {
    BitmapFixtureForm form = Masks(Form(40, c.bitCount, 3), c.masks[0], c.masks[1], c.masks[2]);
    const std::uint32_t full = c.masks[0] | c.masks[1] | c.masks[2];
    QByteArray rows;
    // The three pixels have all fields full, all empty, and only green full, stored lowest byte
    // first. In 16 bits they take 6 bytes and are padded to 8; in 32 bits they take 12 and need
    // none.
    for (const std::uint32_t pixel : {full, 0u, c.masks[1]})
      for (int i = 0; i < c.bitCount / 8; ++i) rows.append(static_cast<char>(pixel >> (8 * i)));
    while (rows.size() % 4 != 0) rows.append('\0');
    const QImage image = Decoded(BitmapFixtureFile(form, 3, 1, rows));
    ASSERT_EQ(image.size(), QSize(3, 1));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)) << std::hex << full;
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 0)) << std::hex << full;
    EXPECT_EQ(image.pixel(2, 0), qRgb(0, 255, 0)) << std::hex << full;
  }
}

// Reading no bytes at all is not an error here, unlike the one-byte file in the failure table.
TEST(BitmapReader, ZeroLengthFileIsAnEmptyPicture) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("empty.bmp"));
  WriteFile(path, {});
  EXPECT_EQ(ReadBitmapFile(path).size(), QSize(0, 0));
}

TEST(BitmapReader, MissingFileCannotBeOpened) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("missing.bmp"));
  EXPECT_EQ(MessageOf([&] { (void)ReadBitmapFile(path); }),
            QStringLiteral("Cannot open file ") + path);
}

// A device that hands out its first bytes and then fails, as a disk does on a bad sector.
class FailingDevice : public QIODevice {
 public:
  // The device opens itself, ready to read. Unbuffered keeps QIODevice from reading ahead, so a
  // failure strikes at the read that needs the missing bytes, not at an earlier one.
  FailingDevice(QByteArray bytes, qint64 goodBytes) : bytes_(std::move(bytes)), good_(goodBytes) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  [[nodiscard]] bool isSequential() const override { return false; }
  // Reports the full length, including the bytes that cannot be read, so a check of the file's
  // size finds nothing missing and the error appears only while reading.
  [[nodiscard]] qint64 size() const override { return bytes_.size(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    // A request that crosses good_ is served in part and one starting there fails. With good_ =
    // 1083, reading 16 bytes at 1078 yields 5, and a further read at 1083 returns -1.
    const qint64 count = std::min(maxSize, good_ - pos());
    if (count <= 0) return -1;
    std::copy_n(bytes_.constData() + pos(), count, data);
    return count;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray bytes_;
  qint64 good_;
};

// Once the run-length codes are read in part, the rest would silently stay the first colour.
TEST(BitmapReader, AReadErrorIsAnError) {
  const QByteArray file =
      BitmapFixtureFile(Form(40, 8, 1), 10, 2, Bytes({10, 1, 0, 0, 10, 1, 0, 1}));
  // The last four bytes, the second row's run and the end marker, cannot be read. A stream that
  // merely ends early is accepted, so this shows that a device error is told apart from a short
  // file.
  FailingDevice device(file, file.size() - 4);
  EXPECT_EQ(MessageOf([&] { (void)ReadBitmap(device); }), QStringLiteral("Stream read error"));
  // The same device with every byte readable succeeds, which ties the error above to the
  // unreadable bytes.
  FailingDevice whole(file, file.size());
  EXPECT_EQ(ReadBitmap(whole).size(), QSize(10, 2));
}

// Uncompressed rows are read one at a time, when they are taken: a row that cannot be read
// must not leave the picture drawn in part.
TEST(BitmapReader, ARowThatCannotBeReadIsAnError) {
  const QByteArray file = Palette8();
  // 14 bytes of file header + 40 of info header + 256 colours of 4 bytes = 1078. Each row of 13
  // bytes is padded to a stride of 16.
  const qint64 rowsStart = 1078;
  const qint64 stride = 16;
  for (int failingRow = 0; failingRow < kHeight; ++failingRow) {
    // Reading breaks 5 bytes into the row, at 1083 for row 0. Rows count in file order, bottom row
    // first.
    FailingDevice device(file, rowsStart + stride * failingRow + 5);
    BitmapReader reader(device);
    // At the picture's own size each row is taken, so the failing one is reached wherever it lies.
    EXPECT_EQ(MessageOf([&] { (void)reader.ReadSampled(kWidth, kHeight); }),
              QStringLiteral("Stream read error"))
        << failingRow;
  }
}

}  // namespace
