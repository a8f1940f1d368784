#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

#include <jerror.h>

#include "fuzzpaths.h"
#include "jpegfixtures.h"
#include "qtprinters.h"

namespace {

// Hostile headers and the inputs that the fuzz targets found faults with, kept in
// fuzz-inputs/ and fed through the targets' three paths; each must end with the outcome it
// gives now that the fault is mended.
struct FuzzInput {
  const char* name;
  const char* file;
  QString bitmap;  // the message of each path, empty when it succeeds
  QString draw;
  QString fit;
};

void PrintTo(const FuzzInput& input, std::ostream* out) { *out << input.file; }

const QString kNotABitmap = QStringLiteral("Bitmap image is not valid");

QByteArray ReadInput(const char* name) {
  QFile file(QStringLiteral(PIXHOLD_FUZZ_INPUTS "/%1").arg(QString::fromUtf8(name)));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}

class FuzzRegression : public testing::TestWithParam<FuzzInput> {};

TEST_P(FuzzRegression, EndsWithItsOutcomeOnEveryPath) {
  const QByteArray bytes = ReadInput(GetParam().file);
  ASSERT_FALSE(bytes.isEmpty());
  EXPECT_EQ(RunBitmapPath(bytes), GetParam().bitmap);
  EXPECT_EQ(RunJpegDrawPath(bytes), GetParam().draw);
  EXPECT_EQ(RunFitPath(bytes), GetParam().fit);
}

const FuzzInput kFuzzRegressionRows[] = {
    // The pixel limit holds on every path.
    {"claims_65500_by_65500_bmp", "claims-65500-by-65500.bmp", kNotABitmap, JpegErrorText(52),
     kNotABitmap},
    {"claims_65500_by_65500_jpg", "claims-65500-by-65500.jpg", kNotABitmap, JpegErrorText(42),
     JpegErrorText(42)},
    // Claimed sizes whose missing data the library would fill in, taking seconds.
    {"grey_claims_42_megapixels_in_377_bytes_jpg", "grey-claims-42-megapixels-in-377-bytes.jpg",
     kNotABitmap, JpegErrorText(JWRN_HIT_MARKER), JpegErrorText(JWRN_HIT_MARKER)},
    {"grey_claims_240_megapixels_cut_short_jpg", "grey-claims-240-megapixels-cut-short.jpg",
     kNotABitmap, JpegErrorText(JWRN_JPEG_EOF), JpegErrorText(JWRN_JPEG_EOF)},
    // A row wider than a decoded picture can hold, within the pixel limit: its empty
    // image was taken for a failed allocation.
    {"rle4_row_of_167_million_pixels_bmp", "rle4-row-of-167-million-pixels.bmp", kNotABitmap,
     JpegErrorText(52), kNotABitmap},
};

INSTANTIATE_TEST_SUITE_P(Found, FuzzRegression, testing::ValuesIn(kFuzzRegressionRows), RowName());

}  // namespace
