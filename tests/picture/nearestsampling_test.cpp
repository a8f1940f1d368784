/*
 * Checks which source pixel is taken for each destination pixel when a picture is scaled by
 * nearest sampling, and then the drawing of one image into part of another. The mapping is tested
 * with small tables worked out by hand, at sizes near the limit of int, and for gaps or steps
 * backwards.
 */
#include "picture/nearestsampling.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct MappingCase {
  const char* name;
  int destSize;
  int sourceSize;
  std::vector<int> indices;
};

void PrintTo(const MappingCase& mapping, std::ostream* out) { *out << mapping.name; }

class NearestMapping : public testing::TestWithParam<MappingCase> {};

TEST_P(NearestMapping, TakesTheSourcePixelUnderEachDestinationCentre) {
  std::vector<int> indices;
  for (int i = 0; i < GetParam().destSize; ++i) {
    indices.push_back(NearestSourceIndex(i, GetParam().destSize, GetParam().sourceSize));
  }
  EXPECT_EQ(indices, GetParam().indices);
}

// The index is (i + 1/2) * sourceSize / destSize rounded down. Reducing 7 to 3 gives 1.17, 3.5 and
// 5.83, so 1, 3 and 5; enlarging 2 to 5 gives 0.2, 0.6, 1.0, 1.4 and 1.8, so 0, 0, 1, 1, 1.
const MappingCase kNearestMappingRows[] = {
    {"same_size", 4, 4, {0, 1, 2, 3}},
    {"halved", 3, 6, {1, 3, 5}},
    {"reduced_unevenly", 3, 7, {1, 3, 5}},
    {"doubled", 6, 3, {0, 0, 1, 1, 2, 2}},
    {"enlarged_unevenly", 5, 2, {0, 0, 1, 1, 1}},
    {"one_source_pixel", 3, 1, {0, 0, 0}},
    {"one_destination_pixel", 1, 100000, {50000}},
};

INSTANTIATE_TEST_SUITE_P(Sizes, NearestMapping, ::testing::ValuesIn(kNearestMappingRows),
                         RowName());

TEST(NearestMapping, StaysInRangeAndInOrderAtTheLargestSizes) {
  // Close to the largest 32-bit int, so a product of index and size overflows unless it is
  // computed in 64 bits.
  constexpr int kLargest = 2'000'000'000;
  EXPECT_EQ(NearestSourceIndex(kLargest - 1, kLargest, kLargest), kLargest - 1);
  // 299.5 * 2,000,000,000 / 300 is 1,996,666,666.67, rounded down.
  EXPECT_EQ(NearestSourceIndex(299, 300, kLargest), 1'996'666'666);
  EXPECT_EQ(NearestSourceIndex(kLargest - 1, kLargest, 3), 2);
  for (int dest : {1, 2, 3, 299, 300, 301}) {
    for (int source : {1, 2, 7, 300, 6000}) {
      int previous = 0;
      for (int i = 0; i < dest; ++i) {
        const int index = NearestSourceIndex(i, dest, source);
        ASSERT_TRUE(index >= previous && index < source)
            << i << " of " << dest << " from " << source;
        // Reducing skips whole pixels, enlarging repeats them: no source pixel is left out.
        if (dest >= source && i > 0) {
          ASSERT_LE(index - previous, 1);
        }
        previous = index;
      }
    }
  }
}

TEST(DrawNearest, ConvertsToTheTargetFormatAndLeavesOutsidePixels) {
  QImage source(3, 1, QImage::Format_RGB888);
  source.setPixel(0, 0, qRgb(10, 20, 30));
  source.setPixel(1, 0, qRgb(40, 50, 60));
  source.setPixel(2, 0, qRgb(70, 80, 90));
  QImage target(4, 3, QImage::Format_ARGB32);
  target.fill(qRgba(1, 2, 3, 4));
  // The rectangle reaches past the right edge of the target. The scale still follows its full
  // width of 6, two columns for each source pixel, so columns 1 to 3 show the first pixel twice
  // and the second once. Scaling to the visible 3 columns would show all three. The source has no
  // alpha, so what is drawn becomes opaque.
  DrawNearest(target, QRect(1, 1, 6, 1), source);
  const std::vector<QRgb> middleRow = {qRgba(1, 2, 3, 4), qRgb(10, 20, 30), qRgb(10, 20, 30),
                                       qRgb(40, 50, 60)};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(target.pixel(x, 1), middleRow[x]) << x;
    EXPECT_EQ(target.pixel(x, 0), qRgba(1, 2, 3, 4));
    EXPECT_EQ(target.pixel(x, 2), qRgba(1, 2, 3, 4));
  }
  DrawNearest(target, QRect(0, 0, 4, 3), QImage());  // nothing to draw
  EXPECT_EQ(target.pixel(0, 0), qRgba(1, 2, 3, 4));
}

}  // namespace
