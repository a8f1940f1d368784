#include "jpegsampleddecode.h"

#include <gtest/gtest.h>

#include "jpegfixtures.h"
#include "jpegimage.h"
#include "nearestsampling.h"

namespace {

struct SampledCase {
  StreamKind stream;
  QSize size;
  const char* sizeName;
};

std::vector<SampledCase> SampledCases() {
  const std::vector<std::pair<QSize, const char*>> sizes = {
      {{37, 23}, "reduced"}, {{500, 400}, "enlarged"}, {{300, 40}, "wider_and_lower"},
      {{203, 157}, "same"},  {{1, 1}, "one_pixel"},    {{203, 3}, "three_rows"},
  };
  std::vector<SampledCase> cases;
  for (const StreamKind& stream : StreamKinds()) {
    for (const auto& [size, name] : sizes) cases.push_back({stream, size, name});
  }
  return cases;
}

void PrintTo(const SampledCase& sampled, std::ostream* out) {
  *out << sampled.stream.name << " to " << sampled.sizeName;
}

class SampledDecode : public testing::TestWithParam<SampledCase> {};

TEST_P(SampledDecode, EqualsTheWholeDecodeDrawnNearest) {
  const QByteArray stream = MakeStream(GetParam().stream);
  TJPEGImage whole;
  whole.LoadFromBytes(stream);
  QImage expected(GetParam().size, QImage::Format_RGB888);
  DrawNearest(expected, expected.rect(), whole.Bitmap());

  const QImage sampled =
      DecodeJpegSampled(stream, GetParam().size.width(), GetParam().size.height());
  ASSERT_EQ(sampled.format(), QImage::Format_RGB888);
  EXPECT_TRUE(sampled == expected);
}

INSTANTIATE_TEST_SUITE_P(Streams, SampledDecode, testing::ValuesIn(SampledCases()),
                         [](const testing::TestParamInfo<SampledCase>& info) {
                           return std::string(info.param.stream.name) + "_" + info.param.sizeName;
                         });

TEST(SampledDecode, NothingToDrawStillReadsTheStream) {
  const QByteArray stream = MakeStream(StreamKindNamed("baseline_420"));
  EXPECT_TRUE(DecodeJpegSampled(stream, 300, 0).isNull());
  EXPECT_EQ(MessageOf([] { (void)DecodeJpegSampled(QByteArray("BM....", 6), 300, 0); }),
            JpegErrorText(52));
  EXPECT_EQ(MessageOf([] { (void)DecodeJpegSampled(QByteArray(), 300, 300); }), JpegErrorText(41));
}

}  // namespace
