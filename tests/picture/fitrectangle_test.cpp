/*
 * Checks FitRectangle, which scales a source size to a box and centres it, against a table of
 * sources placed in a 300 by 300 box. The parameterised test compares the four edges of the result
 * with a row, and a separate test covers sources with a zero side, which must raise an error
 * instead of giving a rectangle.
 */
#include "picture/fitrectangle.h"

#include <gtest/gtest.h>

#include "jpegfixtures.h"
#include "messageof.h"
#include "qtprinters.h"

namespace {

struct FitRow {
  const char* name;
  int sourceWidth;
  int sourceHeight;
  // Right and bottom exclusive.
  int left, top, right, bottom;
};

void PrintTo(const FitRow& row, std::ostream* out) { *out << row.name; }

class FitRectangleIn300Box : public ::testing::TestWithParam<FitRow> {};

TEST_P(FitRectangleIn300Box, PlacesTheScaledSource) {
  const FitRow& row = GetParam();
  const QRect rect = FitRectangle(row.sourceWidth, row.sourceHeight, 300, 300);
  EXPECT_EQ(rect.left(), row.left);
  EXPECT_EQ(rect.top(), row.top);
  // QRect::right() is left + width - 1, so the exclusive edge is computed from the width. An empty
  // result then has right equal to left, as in the 1x1000 row, where both are 150.
  EXPECT_EQ(rect.left() + rect.width(), row.right);
  EXPECT_EQ(rect.top() + rect.height(), row.bottom);
}

// For 640x480 the factor is 300/640, giving a height of 225; the 75 rows left over halve to 37.5,
// cut to a top of 37, and 37 + 225 = 262.
const FitRow kFitRectangleIn300BoxRows[] = {
    {"Landscape640x480", 640, 480, 0, 37, 300, 262},
    {"Portrait480x640", 480, 640, 37, 0, 262, 300},
    {"Enlarged150x100", 150, 100, 0, 50, 300, 250},
    {"HalfGoesToEven40x3", 40, 3, 0, 139, 300, 161},  // 22.5 rounds to the even 22
    // The factor is the double just above 5/6, so 3 x f is above 2.5.
    {"FactorAboveFiveSixths360x3", 360, 3, 0, 148, 300, 151},
    {"NothingDrawn100000x1", 100000, 1, 0, 150, 300, 150},
    {"Exact300x300", 300, 300, 0, 0, 300, 300},
    {"HalfGoesToEvenUp200x5", 200, 5, 0, 146, 300, 154},
    {"Single1x1", 1, 1, 0, 0, 300, 300},
    {"Column1x7", 1, 7, 128, 0, 171, 300},
    {"Row7x1", 7, 1, 0, 128, 300, 171},
    {"ThinColumn1x1000", 1, 1000, 150, 0, 150, 300},
};

INSTANTIATE_TEST_SUITE_P(Sources, FitRectangleIn300Box,
                         ::testing::ValuesIn(kFitRectangleIn300BoxRows), RowName());

TEST(FitRectangle, SourceWithoutWidthOrHeightDividesByZero) {
  for (const QSize source : {QSize(0, 0), QSize(0, 10), QSize(10, 0)}) {
    EXPECT_EQ(MessageOf([&] { (void)FitRectangle(source.width(), source.height(), 300, 300); }),
              QStringLiteral("Floating point division by zero"))
        << source.width() << "x" << source.height();
  }
}

}  // namespace
