#include <QDeadlineTimer>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include "endtoendtest.h"
#include "fitpicturetojpeg.h"
#include "qtprinters.h"

namespace {

// Controls by their accessible names: the load button by its caption, the navigator's
// buttons by their hints.
const QString kLoadButton = QString::fromUtf8("載入相片");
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

class LoadPictureEndToEnd : public EndToEndTest {};

TEST_F(LoadPictureEndToEnd, PictureChosenInTheDialogIsShownAtOnceAndStoredByPost) {
  const QProcessEnvironment environment = WithEmptyDatabase();
  Database().Execute(QStringLiteral("INSERT INTO jpegpic (PicName) VALUES ('Harbour')"));
  QImage drawing(200, 120, QImage::Format_RGB888);
  for (int y = 0; y < drawing.height(); ++y) {
    for (int x = 0; x < drawing.width(); ++x) drawing.setPixel(x, y, qRgb(x, y * 2, 90));
  }
  const QString path = folder_.filePath(QStringLiteral("drawing.bmp"));
  ASSERT_TRUE(drawing.save(path, "BMP"));
  TJPEGImage fitted = FitPictureToJpeg(path, 300, 300, 70);

  auto program = Start(environment);
  const unsigned long window = program->WaitForWindow(kMainWindowTitle);
  ASSERT_NE(window, 0u) << program->StandardError().toStdString();
  Click(*program, kLoadButton);
  const unsigned long dialog = program->WaitForWindow(kDialogTitle);
  ASSERT_NE(dialog, 0u);
  // The file name box has the focus when the dialog opens.
  session_->Run(QStringLiteral("xdotool"),
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path});
  // A first Enter may only close the completion list.
  for (int attempt = 0; attempt < 3 && program->VisibleWindow(kDialogTitle) != 0; ++attempt) {
    program->Key(dialog, QStringLiteral("Return"));
    QThread::msleep(500);
  }
  ASSERT_EQ(program->VisibleWindow(kDialogTitle), 0u);

  // The area shows the fitted picture itself before anything is stored.
  const QRect place = PlaceOf(*program, kImageArea);
  QDeadlineTimer shown(10000);
  QImage area;
  do {
    area = program->Screenshot().copy(place).convertToFormat(QImage::Format_RGB888);
  } while (DifferingPixels(area, fitted.Bitmap()) != 0 && !shown.hasExpired());
  EXPECT_EQ(DifferingPixels(area, fitted.Bitmap()), 0);

  Click(*program, kPostButton);
  EXPECT_EQ(StoredPictureBecomes(fitted.SaveToBytes()), fitted.SaveToBytes());

  program->Key(window, QStringLiteral("alt+F4"));
  EXPECT_EQ(program->WaitForExit(), 0);
}

}  // namespace
