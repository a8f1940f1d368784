#include <QColorSpace>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

#include "endtoendtest.h"
#include "fitpicturetojpeg.h"
#include "qtprinters.h"

namespace {

// Controls by their accessible names: the navigator's buttons by their hints.
const QString kPostButton = QStringLiteral("Post edit");
const QString kImageArea = QStringLiteral("Picture");
constexpr QPoint kDragSourceCentre(60, 60);  // its window sits at the screen's corner

// Files in and out of the real window: dragged from another program, pasted from and copied
// to the real clipboard, saved through the real dialog.
class PictureTransferEndToEnd : public EndToEndTest {
 protected:
  void Xdotool(const QStringList& arguments) {
    session_->Run(QStringLiteral("xdotool"), arguments);
  }

  // The other program of the test, started on the session's display.
  std::unique_ptr<QProcess> StartHelper(const QStringList& arguments) {
    auto helper = std::make_unique<QProcess>();
    helper->setProcessEnvironment(session_->Environment());
    helper->start(QStringLiteral(PIXHOLD_DESKTOP_HELPER), arguments);
    EXPECT_TRUE(helper->waitForStarted());
    return helper;
  }

  // Whether the image area comes to show exactly this picture.
  bool AreaShows(RunningProgram& program, const QImage& expected) {
    const QRect place = PlaceOf(program, kImageArea);
    QDeadlineTimer deadline(10000);
    do {
      QImage area = program.Screenshot().copy(place).convertToFormat(QImage::Format_RGB888);
      area.setColorSpace(expected.colorSpace());  // a screenshot carries one of its own
      if (area == expected) return true;
      QThread::msleep(100);
    } while (!deadline.hasExpired());
    return false;
  }

  // Drags path from the helper's window onto the image area, as a user does with the mouse.
  void DragOntoTheImageArea(RunningProgram& program, const QString& path) {
    auto source = StartHelper({QStringLiteral("drag"), path});
    ASSERT_NE(program.WaitForWindow(QStringLiteral("Drag source")), 0u);
    // Press on the source, move over to the image area in steps, release there.
    const QPoint target = PlaceOf(program, kImageArea).center();
    Xdotool({"mousemove", "--sync", QString::number(kDragSourceCentre.x()),
             QString::number(kDragSourceCentre.y()), "mousedown", "1"});
    for (int step = 1; step <= 10; ++step) {
      const QPoint at = kDragSourceCentre + (target - kDragSourceCentre) * step / 10;
      Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
      QThread::msleep(60);
    }
    QThread::msleep(200);
    Xdotool({"mouseup", "1"});
    ASSERT_TRUE(source->waitForReadyRead(10000));
    EXPECT_EQ(source->readAllStandardOutput().trimmed(), "dropped");
  }

  // Presses Return in the window of this title while it shows, until done() holds.
  void PressReturnUntil(RunningProgram& program, const char* title,
                        const std::function<bool()>& done) {
    QDeadlineTimer deadline(15000);
    QDeadlineTimer nextPress(0);
    do {
      if (const unsigned long shown = program.VisibleWindow(QString::fromUtf8(title));
          shown != 0 && nextPress.hasExpired()) {
        program.Key(shown, QStringLiteral("Return"));
        nextPress.setRemainingTime(2000);
      }
      QThread::msleep(100);
    } while (!done() && !deadline.hasExpired());
  }

  static QImage Drawing(int width, int height, int blue) {
    QImage drawing(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) drawing.setPixel(x, y, qRgb(x % 256, (y * 2) % 256, blue));
    }
    return drawing;
  }
};

TEST_F(PictureTransferEndToEnd, FileDraggedOntoTheWindowIsLoadedAndSavedBackExactly) {
  const QProcessEnvironment environment = WithEmptyDatabase();
  Database().Execute(QStringLiteral("INSERT INTO jpegpic (PicName) VALUES ('Harbour')"));
  const QString path = folder_.filePath(QStringLiteral("drawing.bmp"));
  ASSERT_TRUE(Drawing(200, 120, 90).save(path, "BMP"));
  TJPEGImage fitted = FitPictureToJpeg(path, 300, 300, 70);

  auto program = Start(environment);
  const unsigned long window = program->WaitForWindow(kMainWindowTitle);
  ASSERT_NE(window, 0u) << program->StandardError().toStdString();
  DragOntoTheImageArea(*program, path);

  EXPECT_TRUE(AreaShows(*program, fitted.Bitmap()));
  Click(*program, kPostButton);
  const QByteArray bytes = fitted.SaveToBytes();
  ASSERT_EQ(StoredPictureBecomes(bytes), bytes);

  program->Key(window, QStringLiteral("ctrl+s"));
  const unsigned long dialog = program->WaitForWindow(QStringLiteral("Save picture as"));
  ASSERT_NE(dialog, 0u);
  const QString saved = folder_.filePath(QStringLiteral("saved.jpg"));
  Xdotool({"type", "--delay", "20", saved});
  // Under load the dialog may still be taking the typed name when Return arrives, and the
  // file is written after the dialog closes: press again only while it shows, and wait for
  // the file rather than reading it once.
  QDeadlineTimer deadline(15000);
  QDeadlineTimer nextPress(0);
  QByteArray written;
  do {
    if (nextPress.hasExpired() && program->VisibleWindow("Save picture as") != 0) {
      program->Key(dialog, QStringLiteral("Return"));
      nextPress.setRemainingTime(2000);
    }
    QThread::msleep(100);
    if (QFile file(saved); file.open(QIODevice::ReadOnly)) written = file.readAll();
  } while (written != bytes && !deadline.hasExpired());
  EXPECT_EQ(written, bytes);

  program->Key(window, QStringLiteral("alt+F4"));
  EXPECT_EQ(program->WaitForExit(), 0);
}

TEST_F(PictureTransferEndToEnd, PictureGoesInAndOutThroughTheRealClipboard) {
  const QProcessEnvironment environment = WithEmptyDatabase();
  Database().Execute(QStringLiteral("INSERT INTO jpegpic (PicName) VALUES ('Harbour')"));
  const QImage drawing = Drawing(150, 260, 40);
  const QString png = folder_.filePath(QStringLiteral("drawing.png"));
  const QString bmp = folder_.filePath(QStringLiteral("drawing.bmp"));
  ASSERT_TRUE(drawing.save(png, "PNG"));
  ASSERT_TRUE(drawing.save(bmp, "BMP"));
  // A pasted picture is fitted as a bitmap file of the same pixels.
  TJPEGImage fitted = FitPictureToJpeg(bmp, 300, 300, 70);

  auto program = Start(environment);
  const unsigned long window = program->WaitForWindow(kMainWindowTitle);
  ASSERT_NE(window, 0u) << program->StandardError().toStdString();
  auto offer = StartHelper({QStringLiteral("offer-image"), png});
  ASSERT_TRUE(offer->waitForReadyRead(10000));

  program->Key(window, QStringLiteral("ctrl+shift+v"));
  EXPECT_TRUE(AreaShows(*program, fitted.Bitmap()));
  Click(*program, kPostButton);
  const QByteArray bytes = fitted.SaveToBytes();
  ASSERT_EQ(StoredPictureBecomes(bytes), bytes);
  offer->kill();
  offer->waitForFinished();

  program->Key(window, QStringLiteral("ctrl+shift+c"));
  const QString taken = folder_.filePath(QStringLiteral("taken.jpg"));
  QDeadlineTimer deadline(10000);
  QByteArray copied;
  do {
    auto take = StartHelper({QStringLiteral("take"), QStringLiteral("image/jpeg"), taken});
    take->waitForFinished(10000);
    QFile file(taken);
    if (file.open(QIODevice::ReadOnly)) copied = file.readAll();
  } while (copied != bytes && !deadline.hasExpired());
  EXPECT_EQ(copied, bytes);

  program->Key(window, QStringLiteral("alt+F4"));
  EXPECT_EQ(program->WaitForExit(), 0);
}

QByteArray Content(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(PictureTransferEndToEnd, FolderDraggedOntoTheWindowImportsThePicturesInIt) {
  const QProcessEnvironment environment = WithEmptyDatabase();
  const QString photos = folder_.filePath(QStringLiteral("photos"));
  ASSERT_TRUE(QDir().mkpath(photos));
  ASSERT_TRUE(Drawing(200, 120, 90).save(photos + "/img10.bmp", "BMP"));
  ASSERT_TRUE(Drawing(120, 200, 30).save(photos + "/img2.bmp", "BMP"));
  auto program = Start(environment);
  ASSERT_NE(program->WaitForWindow(kMainWindowTitle), 0u) << program->StandardError().toStdString();

  DragOntoTheImageArea(*program, photos);
  const auto storedNames = [&] {
    QStringList names;
    for (const auto& row :
         Database().Query(QStringLiteral("SELECT PicName FROM jpegpic ORDER BY id")))
      names.push_back(row.at(0).toString());
    return names;
  };
  QDeadlineTimer deadline(15000);
  while (storedNames().size() < 2 && !deadline.hasExpired()) QThread::msleep(100);
  EXPECT_EQ(storedNames(), (QStringList{"img2", "img10"}));

  program->Key(program->WaitForWindow(kMainWindowTitle), QStringLiteral("alt+F4"));
  EXPECT_EQ(program->WaitForExit(), 0);
}

// Export through the real folder dialog; a file that exists is replaced only after the
// question, answered with the mouse.
TEST_F(PictureTransferEndToEnd, AllPicturesGoToAFolderAndAnExistingFileIsAskedAbout) {
  const QProcessEnvironment environment = WithEmptyDatabase();
  QByteArray pictures[2];
  const char* names[2] = {"Harbour", "Quay"};
  for (int i = 0; i < 2; ++i) {
    TJPEGImage picture;
    picture.SetCompressionQuality(70);
    picture.Assign(Drawing(300, 300, 60 * i));
    pictures[i] = picture.SaveToBytes();
    Database().Execute(QStringLiteral("INSERT INTO jpegpic (PicName, Pic) VALUES (?, ?)"),
                       {QVariant(QString::fromUtf8(names[i])), QVariant(pictures[i])});
  }
  const QString out = folder_.filePath(QStringLiteral("out"));
  ASSERT_TRUE(QDir().mkpath(out));
  QFile existing(out + "/Harbour.jpg");
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly) && existing.write("old") == 3);
  existing.close();
  auto program = Start(environment);
  const unsigned long window = program->WaitForWindow(kMainWindowTitle);
  ASSERT_NE(window, 0u) << program->StandardError().toStdString();

  program->Key(window, QStringLiteral("ctrl+shift+e"));
  ASSERT_NE(program->WaitForWindow(QStringLiteral("Export pictures to folder")), 0u);
  Xdotool({"type", "--delay", "20", out});
  PressReturnUntil(*program, "Export pictures to folder",
                   [&] { return program->VisibleWindow(QStringLiteral("Replace file")) != 0; });
  ASSERT_NE(program->WaitForWindow(QStringLiteral("Replace file")), 0u);
  EXPECT_EQ(Content(out + "/Harbour.jpg"), "old");  // not before the answer
  Click(*program, QStringLiteral("Replace"));
  // Then the box at the end.
  ASSERT_NE(program->WaitForWindow(QStringLiteral("Export pictures")), 0u);
  Click(*program, QStringLiteral("OK"));
  EXPECT_EQ(Content(out + "/Harbour.jpg"), pictures[0]);
  EXPECT_EQ(Content(out + "/Quay.jpg"), pictures[1]);
  EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 2);

  program->Key(window, QStringLiteral("alt+F4"));
  EXPECT_EQ(program->WaitForExit(), 0);
}

}  // namespace
