#include <QDeadlineTimer>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include "endtoendtest.h"
#include "picture/picturerecord.h"
#include "qtprinters.h"
#include "samecontent.h"
#include "specialfiles.h"

namespace {

// Controls by their accessible names: the load button by what it does and its caption, the
// navigator's buttons by their hints.
const QString kPostButton = QStringLiteral("Post edit");
const QString kImageArea = QStringLiteral("Picture");
const QString kDialogTitle = QStringLiteral("Open");

// Compared pixel by pixel: a screenshot also carries a colour space.
int DifferingPixels(const QImage& shot, const QImage& expected) {
  if (shot.size() != expected.size()) return shot.width() * shot.height();
  int count = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) count += shot.pixel(x, y) != expected.pixel(x, y);
  }
  return count;
}

class LoadPictureEndToEnd : public EndToEndTest {
 protected:
  // Clicks the load button and types path into the dialog's name box, replacing what it
  // holds, then Enter; true once the dialog has closed.
  bool ChooseInDialog(RunningProgram& program, const QString& path) {
    Click(program, kLoadButton);
    const unsigned long dialog = program.WaitForWindow(kDialogTitle);
    if (dialog == 0) return false;
    // The file name box has the focus when the dialog opens.
    program.Key(dialog, QStringLiteral("ctrl+a"));
    session_->Run(QStringLiteral("xdotool"),
                  {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path});
    return PressReturnUntilClosed(program, kDialogTitle);
  }
};

TEST_F(LoadPictureEndToEnd, PictureChosenInTheDialogIsShownAtOnceAndStoredByPost) {
  const QProcessEnvironment environment = WithEmptyDatabase();
  Database().Execute(QStringLiteral("INSERT INTO jpegpic (PicName) VALUES ('Harbour')"));
  QImage drawing(200, 120, QImage::Format_RGB888);
  for (int y = 0; y < drawing.height(); ++y) {
    for (int x = 0; x < drawing.width(); ++x) drawing.setPixel(x, y, qRgb(x, y * 2, 90));
  }
  const QString path = folder_.filePath(QStringLiteral("drawing.bmp"));
  ASSERT_TRUE(drawing.save(path, "BMP"));
  TJPEGImage fitted = FitPictureFileForRecord(path);

  auto program = Start(environment);
  const unsigned long window = program->WaitForWindow(kMainWindowTitle);
  ASSERT_NE(window, 0u) << program->StandardError().toStdString();
  ASSERT_TRUE(ChooseInDialog(*program, path));

  // The area shows the fitted picture itself before anything is stored.
  const QRect place = PlaceOf(*program, kImageArea);
  QDeadlineTimer shown(10000);
  QImage area;
  do {
    area = program->Screenshot().copy(place).convertToFormat(QImage::Format_RGB888);
  } while (DifferingPixels(area, fitted.Bitmap()) != 0 && !shown.hasExpired());
  EXPECT_EQ(DifferingPixels(area, fitted.Bitmap()), 0);

  Click(*program, kPostButton);
  EXPECT_TRUE(SameBytes(StoredPictureBecomes(fitted.SaveToBytes()), fitted.SaveToBytes()));

  program->Key(window, QStringLiteral("alt+F4"));
  EXPECT_EQ(program->WaitForExit(), 0);
}

// The dialog shows the folder of the last file, which has a sibling folder: Qt's own dialog
// selected that folder while the full path was typed and kept "Open" disabled.
TEST_F(LoadPictureEndToEnd, ATypedFullPathIsOpenedBesideSiblingFolders) {
  const QProcessEnvironment environment = WithEmptyDatabase();
  Database().Execute(QStringLiteral("INSERT INTO jpegpic (PicName) VALUES ('Harbour')"));
  ASSERT_TRUE(QDir(folder_.path()).mkpath(QStringLiteral("pics/set/g")) &&
              QDir(folder_.path()).mkpath(QStringLiteral("pics/set/b")));
  const auto drawing = [this](const char* name, int shade) {
    QImage picture(120, 80, QImage::Format_RGB888);
    picture.fill(qRgb(shade, 40, 200 - shade));
    const QString path = folder_.filePath(QStringLiteral("pics/set/") + QLatin1String(name));
    EXPECT_TRUE(picture.save(path, "BMP"));
    return path;
  };
  const QString first = drawing("g/first.bmp", 10);
  const QString second = drawing("g/second.bmp", 150);
  drawing("b/other.bmp", 90);

  auto program = Start(environment);
  const unsigned long window = program->WaitForWindow(kMainWindowTitle);
  ASSERT_NE(window, 0u) << program->StandardError().toStdString();
  ASSERT_TRUE(ChooseInDialog(*program, first));
  ASSERT_TRUE(ChooseInDialog(*program, second));
  Click(*program, kPostButton);
  TJPEGImage fitted = FitPictureFileForRecord(second);
  EXPECT_TRUE(SameBytes(StoredPictureBecomes(fitted.SaveToBytes()), fitted.SaveToBytes()));

  program->Key(window, QStringLiteral("alt+F4"));
  EXPECT_EQ(program->WaitForExit(), 0);
}

// A FIFO named like a picture froze the window for good (the fit waited in the open for a
// writer) and kept the program from ending (so did the preview's read).
TEST_F(LoadPictureEndToEnd, AFifoChosenInTheDialogCannotBeOpenedAndTheProgramStillEnds) {
  const QProcessEnvironment environment = WithEmptyDatabase();
  Database().Execute(QStringLiteral("INSERT INTO jpegpic (PicName) VALUES ('Harbour')"));
  const QString fifo = folder_.filePath(QStringLiteral("x.jpg"));
  MakeSpecialFile(SpecialFile::Fifo, fifo);

  auto program = Start(environment);
  const unsigned long window = program->WaitForWindow(kMainWindowTitle);
  ASSERT_NE(window, 0u) << program->StandardError().toStdString();
  ASSERT_TRUE(ChooseInDialog(*program, fifo));
  const unsigned long box = program->WaitForWindow(kApplicationTitle);
  ASSERT_NE(box, 0u);
  const AccessibleNode tree = program->WaitForTree([](const AccessibleNode& t) {
    return t.Find([](auto& n) { return n.role == QLatin1String("alert"); });
  });
  const AccessibleNode* alert = tree.Find([](auto& n) { return n.role == QLatin1String("alert"); });
  ASSERT_NE(alert, nullptr);
  const AccessibleNode* text =
      alert->Find([](auto& n) { return n.role == QLatin1String("label"); });
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->name, QStringLiteral("Cannot open file %1.").arg(fifo));  // the box's period

  program->Key(box, QStringLiteral("Return"));
  program->Key(window, QStringLiteral("alt+F4"));
  EXPECT_EQ(program->WaitForExit(), 0);
}

}  // namespace
