#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include <jerror.h>

#include "fuzzpaths.h"
#include "jpegfixtures.h"
#include "qtprinters.h"

namespace {

// Hostile headers and the inputs that the fuzz targets found faults with, kept in
// fuzz-inputs/ or made here, and fed through the targets' paths and the preview's; each must
// end with the outcome it gives now that the fault is mended.
struct FuzzInput {
  const char* name;
  std::function<QByteArray()> bytes;
  QString bitmap;  // the message of each path, empty when it succeeds
  QString draw;
  QString fit;
  QString preview;
};

void PrintTo(const FuzzInput& input, std::ostream* out) { *out << input.name; }

const QString kNotABitmap = QStringLiteral("Bitmap image is not valid");

// An input kept in fuzz-inputs/, named by its file.
std::function<QByteArray()> Kept(const char* name) {
  return [name] {
    QFile file(QStringLiteral(PIXHOLD_FUZZ_INPUTS "/%1").arg(QString::fromUtf8(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
  };
}

class FuzzRegression : public testing::TestWithParam<FuzzInput> {};

TEST_P(FuzzRegression, EndsWithItsOutcomeOnEveryPath) {
  const QByteArray bytes = GetParam().bytes();
  ASSERT_FALSE(bytes.isEmpty());
  EXPECT_EQ(RunBitmapPath(bytes), GetParam().bitmap);
  EXPECT_EQ(RunJpegDrawPath(bytes), GetParam().draw);
  EXPECT_EQ(RunFitPath(bytes), GetParam().fit);
  EXPECT_EQ(RunPreviewPath(bytes), GetParam().preview);
}

const FuzzInput kFuzzRegressionRows[] = {
    // The pixel limit holds on every path.
    {"claims_65500_by_65500_bmp", Kept("claims-65500-by-65500.bmp"), kNotABitmap, JpegErrorText(52),
     kNotABitmap, kNotABitmap},
    {"claims_65500_by_65500_jpg", Kept("claims-65500-by-65500.jpg"), kNotABitmap, JpegErrorText(42),
     JpegErrorText(42), JpegErrorText(42)},
    // Claimed sizes whose missing data the library would fill in, taking seconds.
    {"grey_claims_42_megapixels_in_377_bytes_jpg",
     Kept("grey-claims-42-megapixels-in-377-bytes.jpg"), kNotABitmap,
     JpegErrorText(JWRN_HIT_MARKER), JpegErrorText(JWRN_HIT_MARKER),
     JpegErrorText(JWRN_HIT_MARKER)},
    {"grey_claims_240_megapixels_cut_short_jpg", Kept("grey-claims-240-megapixels-cut-short.jpg"),
     kNotABitmap, JpegErrorText(JWRN_JPEG_EOF), JpegErrorText(JWRN_JPEG_EOF),
     JpegErrorText(JWRN_JPEG_EOF)},
    // A row wider than a decoded picture can hold, within the pixel limit: its empty
    // image was taken for a failed allocation.
    {"rle4_row_of_167_million_pixels_bmp", Kept("rle4-row-of-167-million-pixels.bmp"), kNotABitmap,
     JpegErrorText(52), kNotABitmap, kNotABitmap},
    // Run-length codes that leave every pixel of 16000 x 15625 to be filled in: 748 MB to fit,
    // 2.5 GB to preview.
    {"rle8_claims_250_megapixels_in_60_bytes_bmp",
     Kept("rle8-claims-250-megapixels-in-60-bytes.bmp"), kNotABitmap, JpegErrorText(52),
     kNotABitmap, kNotABitmap},
    // A progressive colour stream claiming 15000 x 16000 in 64 KB, most of them a comment: the
    // coefficients alone would take 720 MB.
    {"progressive_claims_240_megapixels_padded_by_a_comment",
     [] { return WithComment(ClaimingSize("progressive", 0xC2, 15000, 16000)); }, kNotABitmap,
     JpegErrorText(JERR_NO_BACKING_STORE), JpegErrorText(JERR_NO_BACKING_STORE),
     JpegErrorText(JERR_NO_BACKING_STORE)},
    // The same claim in a baseline stream, whose missing rows would all be filled in.
    {"baseline_claims_240_megapixels_padded_by_a_comment",
     [] { return WithComment(ClaimingSize("baseline_420", 0xC0, 15000, 16000)); }, kNotABitmap,
     JpegErrorText(JWRN_HIT_MARKER), JpegErrorText(JWRN_HIT_MARKER),
     JpegErrorText(JWRN_HIT_MARKER)},
};

INSTANTIATE_TEST_SUITE_P(Found, FuzzRegression, testing::ValuesIn(kFuzzRegressionRows), RowName());

// Pictures of other kinds (a kind byte, then the file, as the fuzz target takes them).
struct OtherPictureInput {
  const char* name;
  std::function<QByteArray()> bytes;
  QString message;
};

void PrintTo(const OtherPictureInput& input, std::ostream* out) { *out << input.name; }

class OtherPictureFuzzRegression : public testing::TestWithParam<OtherPictureInput> {};

TEST_P(OtherPictureFuzzRegression, EndsWithItsOutcome) {
  EXPECT_EQ(RunOtherPicturePath(GetParam().bytes()), GetParam().message);
}

const OtherPictureInput kOtherPictureRows[] = {
    // A GIF of a small frame on a screen of 7443 x 31744: Qt's reader fills the whole screen,
    // 945 MB, for 350 bytes.
    {"gif_screen_of_236_megapixels_in_350_bytes",
     Kept("gif-screen-of-236-megapixels-in-350-bytes.other"),
     QStringLiteral("350 bytes cannot hold a picture of 7443 x 31744 pixels")},
    // A PNG of 19 x 29 whose text chunk claims 1.88 GB: the PNG library took it all before
    // finding the bytes missing.
    {"png_text_chunk_claiming_1880_megabytes", Kept("png-text-chunk-claiming-1880-megabytes.other"),
     QStringLiteral("its data is cut short")},
};

INSTANTIATE_TEST_SUITE_P(Found, OtherPictureFuzzRegression, testing::ValuesIn(kOtherPictureRows),
                         RowName());

}  // namespace

// The stored-picture target reaches the decode only through the layout check, which a
// record's picture passes and other pictures do not.
TEST(StoredPictureFuzzPath, ARecordsPictureReachesTheDecode) {
  const QByteArray record = Cjpeg(MakePicture(QStringLiteral("shapes"), QSize(300, 300)),
                                  {QStringLiteral("-quality"), QStringLiteral("70")});
  EXPECT_EQ(RunStoredPicturePath(record), QString());
  EXPECT_EQ(RunStoredPicturePath(record.left(record.size() - 1)), QStringLiteral("not stored"));
  const QByteArray larger = Cjpeg(MakePicture(QStringLiteral("shapes"), QSize(640, 480)), {});
  EXPECT_EQ(RunStoredPicturePath(larger), QStringLiteral("not stored"));
}
