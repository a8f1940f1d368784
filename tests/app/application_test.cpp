/*
 * Runs the application object through its title, its icon and its handling of exceptions that
 * escape into Guarded. One TApplication lives in main and serves all the tests through a shared
 * pointer. Tests that expect an error box first create a BoxRecorder, whose timer answers the box
 * with OK while events are processed.
 */
#include "app/application.h"

#include <QIcon>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

#include "qtprinters.h"

#include "base/exception.h"
#include "base/exceptionsink.h"
#include "boxrecorder.h"

namespace {

TApplication* application = nullptr;

// Fails while it paints, as a picture that cannot be decoded does.
class FailingPaint : public QWidget {
 public:
  std::size_t boxesSeenInsidePaint = 0;
  BoxRecorder* recorder = nullptr;
  bool failed = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    Guarded([this] {
      // The flag is set before the throw, so later paints of the same widget raise nothing and the
      // test sees a single failure.
      if (failed) return;
      failed = true;
      throw Exception("JPEG error #53");
    });
    boxesSeenInsidePaint = recorder->CountSoFar();
  }
};

TEST(Application, TitleComesFromTheProgramFileName) {
  EXPECT_EQ(application->Title(), "app_application_tests");
}

TEST(Application, WindowIconHoldsEveryThemeSizeDrawnFromTheOneDrawing) {
  const QIcon icon = QApplication::windowIcon();
  const QList<QSize> expected = {{16, 16}, {24, 24},   {32, 32},  {48, 48},
                                 {64, 64}, {128, 128}, {256, 256}};
  QList<QSize> sizes = icon.availableSizes();
  // Sorted by width, so the comparison does not depend on the order in which the icon lists its
  // sizes.
  std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
  EXPECT_EQ(sizes, expected);
  // Drawn, not blank: the picture's sky is blue somewhere near the middle.
  const QImage large = icon.pixmap(256).toImage();
  EXPECT_GT(large.pixelColor(100, 80).blue(), 150)
      << large.pixelColor(100, 80).name().toStdString();
}

TEST(Application, ReportsEscapedExceptionsInTheErrorBoxAndDropsTheSilentAbort) {
  BoxRecorder recorder;
  Guarded([] { throw EAbort(); });
  Guarded([] { throw Exception("Unknown data source"); });
  // Two exceptions went in, but EAbort is silent, so one box remains.
  ASSERT_EQ(recorder.Boxes().size(), 1u);
  EXPECT_EQ(recorder.Boxes()[0].title, "app_application_tests");
  EXPECT_EQ(recorder.Boxes()[0].text, "Unknown data source.");
}

TEST(Application, OpensTheBoxOfAFailedPaintOnlyAfterThePaint) {
  BoxRecorder recorder;
  FailingPaint widget;
  widget.recorder = &recorder;
  widget.resize(50, 50);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  widget.repaint();
  // The wait runs the event loop, which lets the postponed box open and the recorder's timer
  // answer it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.Boxes().empty(); }));
  EXPECT_TRUE(widget.failed);
  EXPECT_EQ(widget.boxesSeenInsidePaint, 0u);
  EXPECT_EQ(recorder.Boxes()[0].text, "JPEG error #53.");
}

}  // namespace

int main(int argc, char* argv[]) {
  // Must precede the application object, because Qt chooses its platform plugin while that is
  // constructed. A platform already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication app(argc, argv);
  application = &app;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
