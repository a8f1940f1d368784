/*
 * Checks what a TImage paints by grabbing it into a QImage and comparing pixels with a computed
 * pattern or the palette's window colour. Pattern builds the source, Graphic wraps it in a
 * TJPEGImage for SetGraphic, and Shot reads back the result. The last test instead feeds in a
 * stream altered after saving, and follows the decoder's error from paint to report, where the
 * order of repaint and event processing matters.
 */
#include "picturearea/image.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "qtprinters.h"
#include "reportederrors.h"

#include <vector>

namespace {

// A picture in which every pixel differs from its neighbours and from the window colour.
QImage Pattern(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    // The remainder keeps red and green within a byte, so colours repeat every 200 pixels: x = 289
    // gives red 89. A zero size skips the loops.
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x % 200, y % 200, 255));
  }
  return image;
}

TJPEGImage Graphic(const QImage& bitmap) {
  TJPEGImage graphic;
  graphic.Assign(bitmap);
  return graphic;
}

// RGB32 pixels read back with full alpha, as qRgb makes them, so the two compare directly.
QImage Shot(TImage& image) { return image.grab().toImage().convertToFormat(QImage::Format_RGB32); }

QRgb WindowColour(const TImage& image) { return image.palette().color(QPalette::Window).rgb(); }

struct DrawCase {
  const char* name;
  QSize picture;
};

void PrintTo(const DrawCase& row, std::ostream* out) { *out << row.name; }

class ImageDrawTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(ImageDrawTest, DrawsTopLeftUnscaledAndCutTheRestInTheWindowColour) {
  TImage image;
  const QImage picture = Pattern(GetParam().picture.width(), GetParam().picture.height());
  image.SetGraphic(Graphic(picture));
  const QImage shot = Shot(image);
  ASSERT_EQ(shot.size(), QSize(TImage::kSize, TImage::kSize));
  for (int y = 0; y < TImage::kSize; ++y) {
    for (int x = 0; x < TImage::kSize; ++x) {
      // An empty picture's rectangle contains no point, so the window colour is expected
      // everywhere. For 100x50, (99, 49) comes from the picture and (100, 49) from the window.
      const QRgb expected =
          picture.rect().contains(x, y) ? picture.pixel(x, y) : WindowColour(image);
      // Stops at the first wrong pixel instead of reporting thousands.
      ASSERT_EQ(shot.pixel(x, y), expected) << x << "," << y;
    }
  }
}

const DrawCase kImageDrawRows[] = {
    {"LargerIsCut", QSize(640, 480)},
    {"SmallerSitsTopLeft", QSize(100, 50)},
    {"ExactFit", QSize(TImage::kSize, TImage::kSize)},
    {"NoPicture", QSize(0, 0)},
};

INSTANTIATE_TEST_SUITE_P(Rows, ImageDrawTest, ::testing::ValuesIn(kImageDrawRows), RowName());

TEST(Image, ReplacingAndClearingTheGraphicRepaints) {
  TImage image;
  image.SetGraphic(Graphic(Pattern(300, 300)));
  EXPECT_EQ(Shot(image).pixel(10, 10), qRgb(10, 10, 255));
  image.SetGraphic(Graphic(Pattern(300, 300).mirrored(true, false)));
  // Mirrored, column 10 shows source column 299 - 10 = 289, so red changes from 10 to 89.
  EXPECT_EQ(Shot(image).pixel(10, 10), qRgb(289 % 200, 10, 255));
  ASSERT_NE(image.Graphic(), nullptr);
  image.ClearGraphic();
  EXPECT_EQ(image.Graphic(), nullptr);
  EXPECT_EQ(Shot(image).pixel(10, 10), WindowColour(image));
}

// A stream whose header reads well but whose first Huffman table holds three one-bit codes,
// which only the decoder finds.
QByteArray StreamFailingAtDecode() {
  TJPEGImage source = Graphic(Pattern(40, 30));
  QByteArray bytes = source.SaveToBytes();
  const qsizetype table = bytes.indexOf(QByteArray("\xFF\xC4", 2));
  EXPECT_GE(table, 0);
  char* counts = bytes.data() + table + 5;  // marker, length, class and id, then 16 counts
  // Moving three codes keeps the sum of the counts, so the table's length still fits: 0, 1, 5
  // becomes 3, 1, 2. One bit can tell apart two codes at most.
  for (int length = 1; length < 16; ++length) {
    if (counts[length] >= 3) {
      counts[length] = static_cast<char>(counts[length] - 3);
      counts[0] = static_cast<char>(counts[0] + 3);
      break;
    }
  }
  return bytes;
}

TEST(Image, DecodeFailureAtPaintIsReportedOnceAfterThePaintThenDrawsNothing) {
  ReportedErrors reported;
  const std::vector<QString>& reports = reported.messages;
  TImage image;
  TJPEGImage broken;
  broken.LoadFromBytes(StreamFailingAtDecode());
  image.SetGraphic(broken);
  image.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&image));
  image.repaint();
  // repaint() paints before returning without running the event loop, so a report queued by it is
  // still pending here.
  EXPECT_TRUE(reports.empty()) << "reported inside the paint event";
  QApplication::processEvents();
  // A second paint and another round of events would bring out a repeated report.
  image.repaint();
  QApplication::processEvents();

  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0].startsWith("JPEG error #")) << reports[0].toStdString();
  EXPECT_EQ(Shot(image).pixel(150, 150), WindowColour(image));
}

}  // namespace
