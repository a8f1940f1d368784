// The browse windows in the real program: a record found by keyboard, or clicked among the
// thumbnails, is the one the main window shows.
#include <QColor>
#include <QDeadlineTimer>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include "endtoendtest.h"
#include "picture/jpegencode.h"
#include "picture/picturerecord.h"
#include "qtprinters.h"

namespace {

// Records whose pictures are plain colours, so that the main window's picture tells which
// record it shows.
struct ColouredRecord {
  const char* name;
  QColor colour;
};

const ColouredRecord kRecords[] = {
    {"Harbour", QColor(200, 30, 30)},
    {"Orchard", QColor(30, 160, 30)},
    {"Åsa berg", QColor(30, 30, 200)},
    {"Quay", QColor(220, 200, 40)},
};

class BrowseEndToEnd : public EndToEndTest {
 protected:
  std::unique_ptr<RunningProgram> StartOnColouredRecords() {
    const QProcessEnvironment environment = WithEmptyDatabase();
    for (const ColouredRecord& record : kRecords) {
      QImage picture(kRecordPictureSide, kRecordPictureSide, QImage::Format_RGB888);
      picture.fill(record.colour);
      Database().AddRecord(QString::fromUtf8(record.name), EncodeJpeg(picture, 90));
    }
    auto program = Start(environment);
    window = program->WaitForWindow(kMainWindowTitle);
    EXPECT_NE(window, 0u) << program->StandardError().toStdString();
    return program;
  }

  // Whether the main window's picture area comes to show the colour, read near its bottom
  // left corner (the other windows open at the screen's top left without a window manager).
  bool MainWindowShows(const RunningProgram& program, const QColor& colour) {
    const QRect area = PlaceOf(program, QStringLiteral("Picture"));
    const QPoint sample(area.left() + 10, area.bottom() - 10);
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
      const QColor shown = program.Screenshot().pixelColor(sample);
      if (std::abs(shown.red() - colour.red()) < 16 &&
          std::abs(shown.green() - colour.green()) < 16 &&
          std::abs(shown.blue() - colour.blue()) < 16) {
        return true;
      }
      QThread::msleep(100);
    }
    return false;
  }

  // Whether a label described so comes to read the text (a label's text is its name).
  bool LabelBecomes(const RunningProgram& program, const QString& description,
                    const QString& text) {
    const auto matches = [&](const AccessibleNode& tree) {
      return tree.Find([&](const AccessibleNode& node) {
        return node.description == description && node.name == text;
      }) != nullptr;
    };
    return matches(program.WaitForTree(matches));
  }

  void Type(const QString& text) {
    session_->Run(QStringLiteral("xdotool"),
                  {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
  }

  unsigned long window = 0;
};

TEST_F(BrowseEndToEnd, ARecordFoundByKeyboardIsTheOneTheMainWindowShows) {
  auto program = StartOnColouredRecords();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(MainWindowShows(*program, kRecords[0].colour));

  program->Key(window, QStringLiteral("ctrl+f"));
  const unsigned long find = program->WaitForWindow(QStringLiteral("Find record"));
  ASSERT_NE(find, 0u);
  Type(QString::fromUtf8("ÅSA"));
  program->Key(find, QStringLiteral("Return"));
  EXPECT_TRUE(LabelBecomes(*program, QStringLiteral("Position"), QStringLiteral("Record 3 of 4")));
  EXPECT_TRUE(MainWindowShows(*program, kRecords[2].colour));

  // Again from the main window: F3 goes on past the end and says so.
  program->Key(find, QStringLiteral("ctrl+a"));
  Type(QStringLiteral("r"));
  program->Key(find, QStringLiteral("Return"));
  EXPECT_TRUE(MainWindowShows(*program, kRecords[0].colour));
  EXPECT_TRUE(LabelBecomes(*program, QStringLiteral("Find result"),
                           QStringLiteral("Continued from the start")));
  program->Key(window, QStringLiteral("F3"));
  EXPECT_TRUE(MainWindowShows(*program, kRecords[1].colour));

  program->Key(window, QStringLiteral("ctrl+g"));
  const unsigned long goTo = program->WaitForWindow(QStringLiteral("Go to record"));
  ASSERT_NE(goTo, 0u);
  Type(QStringLiteral("4"));
  program->Key(goTo, QStringLiteral("Return"));
  EXPECT_TRUE(MainWindowShows(*program, kRecords[3].colour));

  program->Key(window, QStringLiteral("alt+F4"));
  EXPECT_EQ(program->WaitForExit(), 0);
}

TEST_F(BrowseEndToEnd, AClickedThumbnailIsTheRecordTheMainWindowShows) {
  auto program = StartOnColouredRecords();
  ASSERT_NE(window, 0u);
  program->Key(window, QStringLiteral("ctrl+t"));
  ASSERT_NE(program->WaitForWindow(QStringLiteral("Pictures")), 0u);
  // Thumbnails are read by their accessible names.
  const QString orchard = QStringLiteral("Orchard, record 2 of 4");
  const auto shows = [&](const AccessibleNode& tree) {
    const AccessibleNode* node = tree.Find([&](auto& n) { return n.name == orchard; });
    return node != nullptr && node->extents.has_value() && !node->extents->isEmpty();
  };
  const AccessibleNode tree = program->WaitForTree(shows);
  ASSERT_TRUE(shows(tree));
  const QRect place = *tree.Find([&](auto& n) { return n.name == orchard; })->extents;
  session_->Run(
      QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QString::number(place.center().x()),
       QString::number(place.center().y()), QStringLiteral("click"), QStringLiteral("1")});
  EXPECT_TRUE(MainWindowShows(*program, kRecords[1].colour));

  program->Key(window, QStringLiteral("alt+F4"));
  EXPECT_EQ(program->WaitForExit(), 0);
}

}  // namespace
