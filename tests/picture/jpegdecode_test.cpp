/*
 * Loads JPEG streams into TJPEGImage and checks what it draws against djpeg, or the error it
 * raises. Colour streams must match djpeg's float decoding pixel for pixel, while grayscale ones
 * must match its output diffused to 236 levels. Damaged and oversized streams go through loading
 * and then Bitmap() as two steps, so that a failure is tied to the step that raises it. Most
 * streams come from the shared fixtures, patched or cut at marker offsets.
 */
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>

#include <jpeglib.h>

#include <jerror.h>

#include "jpegfixtures.h"
#include "messageof.h"
#include "picture/jpegimage.h"
#include "qtprinters.h"
#include "samecontent.h"

namespace {

// Draws the image at its own size, as the picture display does, and returns what was drawn.
QImage DrawWhole(TJPEGImage& image) {
  QImage canvas(image.Width(), image.Height(), QImage::Format_RGB888);
  // Magenta stands out: a pixel that Draw leaves untouched breaks the comparison with djpeg and
  // the equal-channels check in GreysOf.
  canvas.fill(Qt::magenta);
  QPainter painter(&canvas);
  image.Draw(painter, canvas.rect());
  return canvas;
}

class ColourDecode : public testing::TestWithParam<StreamKind> {};

TEST_P(ColourDecode, BitmapEqualsTheIndependentDecoder) {
  const QByteArray stream = MakeStream(GetParam());
  TJPEGImage image;
  image.LoadFromBytes(stream);
  const QImage expected = DjpegFloat(stream);
  // The size of the picture MakeStream encodes. A failed djpeg run yields a null image, which
  // stops here before pixels are compared.
  ASSERT_EQ(expected.size(), QSize(203, 157));
  EXPECT_TRUE(SamePixels(DrawWhole(image), expected));
}

// Grayscale streams are left out because they are drawn diffused to a limited set of levels, so
// they would differ from djpeg's plain decoding. The GrayscaleDecode tests cover them.
std::vector<StreamKind> ColourStreamKinds() {
  std::vector<StreamKind> kinds = StreamKinds();
  std::erase_if(kinds, [](const StreamKind& kind) { return kind.switches.contains("-grayscale"); });
  return kinds;
}

INSTANTIATE_TEST_SUITE_P(Streams, ColourDecode, testing::ValuesIn(ColourStreamKinds()), RowName());

// The grey levels a grayscale stream is diffused to: 236, evenly spaced from black to white.
std::set<int> GreyLevels() {
  std::set<int> levels;
  // Adding 117, half of 235 rounded down, rounds to the nearest value. Level 5 gives 1392 / 235 =
  // 5 and level 6 gives 1647 / 235 = 7, so the value 6 is no level.
  for (int j = 0; j < 236; ++j) levels.insert((j * 255 + 117) / 235);
  return levels;
}

std::set<int> GreysOf(const QImage& bitmap) {
  std::set<int> greys;
  for (int y = 0; y < bitmap.height(); ++y) {
    for (int x = 0; x < bitmap.width(); ++x) {
      const QRgb pixel = bitmap.pixel(x, y);
      EXPECT_TRUE(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel));
      greys.insert(qRed(pixel));
    }
  }
  return greys;
}

TEST(GrayscaleDecode, GivesOnlyTheLevelsWithErrorDiffusion) {
  const QByteArray stream = Cjpeg(MakePicture("gradient", {300, 300}), {"-grayscale"});
  TJPEGImage image;
  image.LoadFromBytes(stream);
  const QImage bitmap = DrawWhole(image);
  const std::set<int> greys = GreysOf(bitmap);
  const std::set<int> levels = GreyLevels();
  // std::includes needs both ranges sorted, which std::set guarantees.
  EXPECT_TRUE(std::includes(levels.begin(), levels.end(), greys.begin(), greys.end()));
  // Guards against a picture reduced to a few greys, which would still pass the subset check
  // above.
  EXPECT_GT(greys.size(), 100u);
  // The independent decoder, asked for the same quantisation, agrees pixel for pixel.
  EXPECT_TRUE(SamePixels(bitmap, DjpegFloat(stream, {"-colors", "236", "-dither", "fs"})));
}

TEST(GrayscaleDecode, FlatGreyBetweenTwoLevelsIsDiffusedOverBoth) {
  const std::set<int> levels = GreyLevels();
  // Stops at 6, whose neighbours 5 and 7 are both levels. Levels lie 255/235 apart, about 1.09, so
  // two values in a row are never both skipped.
  int grey = 1;
  while (levels.contains(grey)) ++grey;  // the first value that is not a level
  QImage flat(64, 64, QImage::Format_RGB888);
  flat.fill(QColor(grey, grey, grey));
  TJPEGImage image;
  // Quality 100 makes the quantisation steps 1, so the flat grey survives encoding and the spread
  // seen below comes from diffusion alone.
  image.LoadFromBytes(Cjpeg(flat, {"-grayscale", "-quality", "100"}));
  const QImage bitmap = DrawWhole(image);
  EXPECT_EQ(GreysOf(bitmap), (std::set<int>{grey - 1, grey + 1}));
  double sum = 0;
  for (int y = 0; y < bitmap.height(); ++y) {
    for (int x = 0; x < bitmap.width(); ++x) sum += qRed(bitmap.pixel(x, y));
  }
  // Error diffusion keeps the average: about half the pixels must take the level below and half
  // the one above. Rounding to the nearest level would miss by a whole grey step.
  EXPECT_NEAR(sum / (64 * 64), grey, 0.05);
}

// A baseline stream with its frame header rewritten by edit (offset of the SOF marker given).
QByteArray WithFrameHeader(const std::function<void(QByteArray&, qsizetype)>& edit) {
  QByteArray stream = MakeStream(StreamKindNamed("baseline_420"));
  // at(0) throws if the marker is absent, so edit is never given a false offset.
  edit(stream, MarkerOffsets(stream, 0xC0).at(0));
  return stream;
}

// Keeps the whole header and the given fraction of the bytes from the first scan marker on. With a
// fraction below 1 the end-of-image marker is lost as well.
QByteArray CutAt(double fractionOfData) {
  QByteArray stream = MakeStream(StreamKindNamed("baseline_420"));
  const qsizetype scan = MarkerOffsets(stream, 0xDA).at(0);
  stream.truncate(scan + static_cast<qsizetype>((stream.size() - scan) * fractionOfData));
  return stream;
}

// A progressive stream with its last scan repeated until it has scanCount scans; the library
// warns about the repeats and decodes them.
QByteArray WithScans(int scanCount) {
  QByteArray stream = MakeStream(StreamKindNamed("progressive"));
  const std::vector<qsizetype> scans = MarkerOffsets(stream, 0xDA);
  const qsizetype end = stream.size() - 2;  // the end-of-image marker
  const QByteArray last = stream.mid(scans.back(), end - scans.back());
  // The insertion point stays fixed: each copy goes in at the old end, before the copies already
  // added, which is harmless as they are identical. A stream that already has scanCount scans is
  // left as it is.
  for (int i = static_cast<int>(scans.size()); i < scanCount; ++i) stream.insert(end, last);
  return stream;
}

// The expected outcome of the two steps. When loadCode is not 0 the test returns before drawing,
// so drawCode is then not looked at.
struct BadInput {
  const char* name;
  std::function<QByteArray()> bytes;
  int loadCode;  // 0: loads
  int drawCode;  // 0: draws
};

void PrintTo(const BadInput& input, std::ostream* out) { *out << input.name; }

class BadInputs : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputs, FailAtTheirStepWithTheirCode) {
  TJPEGImage image;
  const QString loadError = MessageOf([&] { image.LoadFromBytes(GetParam().bytes()); });
  EXPECT_EQ(loadError, GetParam().loadCode == 0 ? QString() : JpegErrorText(GetParam().loadCode));
  if (GetParam().loadCode != 0) return;
  // Asking for the bitmap makes the decoder work through the scan data. Faults there do not show
  // at loading, as the rows with loadCode 0 and another drawCode require.
  const QString drawError = MessageOf([&] { (void)image.Bitmap(); });
  EXPECT_EQ(drawError, GetParam().drawCode == 0 ? QString() : JpegErrorText(GetParam().drawCode));
}

// Several rows sit at a limit: 100 scans still decode, while 101 load and then fail with 42.
const BadInput kBadInputsRows[] = {
    {"empty_data", [] { return QByteArray(); }, 0, 41},
    {"bitmap_file_bytes", [] { return QByteArray("BM\x36\x00\x00\x00", 6); }, 52, 0},
    {"cut_inside_the_header",
     [] {
       QByteArray stream = MakeStream(StreamKindNamed("baseline_420"));
       // Ends inside the second Huffman table: two marker bytes, two of length, one table
       // identifier and four of the sixteen code counts remain.
       return stream.left(MarkerOffsets(stream, 0xC4).at(1) + 9);
     },
     JERR_BAD_HUFF_TABLE, 0},
    {"cut_inside_the_data", [] { return CutAt(0.5); }, 0, 0},
    {"claims_65500_by_65500",
     [] {
       return WithFrameHeader([](QByteArray& stream, qsizetype sof) {
         // The height and width follow the marker, the length and the precision byte, 2 + 2 + 1
         // bytes in. Both become 0xFFDC, which is 65500.
         stream.replace(sof + 5, 4, QByteArray("\xFF\xDC\xFF\xDC", 4));
       });
     },
     42, 0},
    {"twelve_bit_samples",
     [] {
       return WithFrameHeader([](QByteArray& stream, qsizetype sof) {
         // The marker has to change along with the precision, since baseline frames allow 8-bit
         // samples alone and extended sequential ones also allow 12.
         stream[sof + 1] = static_cast<char>(0xC1);  // extended sequential
         stream[sof + 4] = 12;
       });
     },
     JERR_BAD_PRECISION, 0},
    {"arithmetic_coded", [] { return MakeStream(StreamKindNamed("arithmetic")); }, 0, 0},
    // Far more pixels than the bytes hold: filling them in would be unbounded
    // work for a small file.
    {"claims_far_more_than_its_bytes",
     [] { return ClaimingSize("baseline_420", 0xC0, 15000, 15000); }, 0, JWRN_HIT_MARKER},
    {"cut_short_claiming_far_more_than_its_bytes",
     [] {
       QByteArray stream = ClaimingSize("progressive", 0xC2, 6000, 6000);
       const std::vector<qsizetype> scans = MarkerOffsets(stream, 0xDA);
       // Halfway between the second and third scan markers, so the first scan is whole and the
       // second breaks off.
       return stream.first((scans.at(1) + scans.at(2)) / 2);
     },
     0, JWRN_HIT_MARKER},
    // Only the scans' bytes count: a comment pads a file, not its picture.
    {"padded_with_a_comment_claiming_far_more_than_its_data",
     [] { return WithComment(ClaimingSize("baseline_420", 0xC0, 15000, 15000)); }, 0,
     JWRN_HIT_MARKER},
    // The library's coefficient buffer would pass the decoder's memory budget.
    {"progressive_needing_more_memory_than_the_budget",
     [] { return WithComment(ClaimingSize("progressive", 0xC2, 15000, 16000)); }, 0,
     JERR_NO_BACKING_STORE},
    {"arithmetic_claiming_far_more_than_its_bytes",
     [] { return ClaimingSize("arithmetic", 0xC9, 15000, 15000); }, 42, 0},
    {"one_hundred_scans", [] { return WithScans(100); }, 0, 0},
    {"more_scans_than_any_encoder_writes", [] { return WithScans(101); }, 0, 42},
};

INSTANTIATE_TEST_SUITE_P(Streams, BadInputs, ::testing::ValuesIn(kBadInputsRows), RowName());

TEST(BadInputs, DataCutShortDrawsTheMissingPartGrey) {
  TJPEGImage image;
  image.LoadFromBytes(CutAt(0.5));
  const QImage bitmap = DrawWhole(image);
  // These bottom rows lie well past the cut. Blocks without data keep zero coefficients, which the
  // sample offset turns into mid grey, 128 in each channel.
  for (int y = bitmap.height() - 16; y < bitmap.height(); ++y) {
    for (int x = 0; x < bitmap.width(); ++x) ASSERT_EQ(bitmap.pixel(x, y), qRgb(128, 128, 128));
  }
  // This point lies inside the red ellipse and before the cut, so a picture left grey all over
  // would fail.
  EXPECT_NE(bitmap.pixel(100, 60), qRgb(128, 128, 128));
}

}  // namespace
