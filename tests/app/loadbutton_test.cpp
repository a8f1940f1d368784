/*
 * Checks the load button's picture pixel by pixel, first as raw image data, then as TBitBtn cuts
 * it into an enabled and a disabled image, and last as painted on a real button.
 */
#include "controls/bitbtn.h"

#include <gtest/gtest.h>

#include "app/loadglyph.h"

namespace {

// The glyph's background colour, which the button draws as transparent.
constexpr QRgb kOlive = qRgb(128, 128, 0);

TEST(LoadButtonGlyph, IsTwoSixteenPixelImagesWithASixteenColourTable) {
  const QImage glyph = LoadButtonGlyph();
  EXPECT_EQ(glyph.size(), QSize(32, 16));
  EXPECT_EQ(glyph.colorCount(), 16);
  EXPECT_EQ(glyph.pixel(0, 15), kOlive);
  EXPECT_EQ(glyph.pixel(16, 15), kOlive);
  // Two olive columns on either side leave the first picture at most 12 pixels wide, columns 2 to
  // 13.
  for (int y = 0; y < 16; ++y) {
    for (int x : {0, 1, 14, 15}) EXPECT_EQ(glyph.pixel(x, y), kOlive) << x << "," << y;
  }
  EXPECT_EQ(glyph.pixel(2, 0), qRgb(0, 255, 255));   // sky
  EXPECT_EQ(glyph.pixel(2, 15), qRgb(255, 255, 0));  // ground
  EXPECT_EQ(glyph.pixel(8, 1), qRgb(0, 0, 0));       // head
}

// The 32 pixel glyph holds two images side by side, so each drawn one is 16 wide.
TEST(BitBtn, DrawsTheFirstImageEnabledAndTheSecondDisabledWithOliveTransparent) {
  TBitBtn button;
  button.SetGlyph(LoadButtonGlyph());
  button.SetNumGlyphs(2);
  const QImage enabled = button.DrawnGlyph(true);
  const QImage disabled = button.DrawnGlyph(false);
  ASSERT_EQ(enabled.size(), QSize(16, 16));
  ASSERT_EQ(disabled.size(), QSize(16, 16));
  EXPECT_EQ(qAlpha(enabled.pixel(0, 15)), 0);
  EXPECT_EQ(enabled.pixel(2, 0), qRgb(0, 255, 255));
  EXPECT_EQ(qAlpha(disabled.pixel(0, 15)), 0);
  EXPECT_EQ(disabled.pixel(1, 0), qRgb(127, 127, 127));
  // The embossed outline's white shows in the button highlight colour.
  EXPECT_EQ(disabled.pixel(2, 1), button.palette().color(QPalette::Light).rgba());
}

TEST(BitBtn, CentresPictureAndCaptionTogetherWithFourPixelsBetween) {
  TBitBtn button;
  button.SetGlyph(LoadButtonGlyph());
  button.SetNumGlyphs(2);
  button.setText(QString::fromUtf8("載入相片"));
  button.resize(97, 25);
  // Picture, gap and caption are centred as one block. With a caption 48 pixels wide the block is
  // 16 + 4 + 48 = 68, which puts the picture at x = 14 and, in the 25 pixel height, at y = 4.
  const int contentWidth =
      16 + TBitBtn::kSpacing + button.fontMetrics().horizontalAdvance(button.text());
  const QPoint glyphTopLeft((97 - contentWidth) / 2, (25 - 16) / 2);

  for (bool enabled : {true, false}) {
    button.setEnabled(enabled);
    // Dropping the alpha channel lets grabbed pixels be compared with opaque colours.
    const QImage shot = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto at = [&](int x, int y) { return shot.pixel(glyphTopLeft + QPoint(x, y)); };
    // Olive lets the face through: it matches the face just left of the picture.
    EXPECT_EQ(at(0, 0), at(-1, 0)) << "enabled " << enabled;
    if (enabled) {
      EXPECT_EQ(at(2, 0), qRgb(0, 255, 255));
    } else {
      EXPECT_EQ(at(1, 0), qRgb(127, 127, 127));
      // A disabled button paints with the disabled colour group, so the highlight is looked up
      // there.
      EXPECT_EQ(at(2, 1), button.palette().color(QPalette::Disabled, QPalette::Light).rgb());
    }
  }
}

}  // namespace
