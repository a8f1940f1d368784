#include "openpicturedialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "dialoganswer.h"
#include "picturepreview.h"
#include "picturetestfiles.h"
#include "qtprinters.h"

namespace {

const QString kFilter = QStringLiteral(
    "Supported Graphic Files|*.jpg;*.jpeg;*.bmp|JPEG Image File|*.jpg;*.jpeg|Bitmaps|*.bmp|All "
    "Files|*.*");

TEST(OpenPictureDialog, OffersTheFiltersFirstOneSelectedAndAcceptsAMissingFile) {
  QTemporaryDir folder;
  TOpenPictureDialog dialog;
  dialog.SetFilter(kFilter);
  dialog.SetFilterIndex(0);
  const QString missing = folder.filePath("not-there.jpg");
  DialogAnswer answer(missing);
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(answer.ShownFilters(),
            QStringList({"Supported Graphic Files (*.jpg *.jpeg *.bmp)",
                         "JPEG Image File (*.jpg *.jpeg)", "Bitmaps (*.bmp)", "All Files (*)"}));
  EXPECT_EQ(answer.ShownFilter(), "Supported Graphic Files (*.jpg *.jpeg *.bmp)");
  EXPECT_EQ(dialog.FileName(), missing);
}

TEST(OpenPictureDialog, KeepsTheLastConfirmedNameAndFilterNotACancelledOne) {
  QTemporaryDir folder;
  const QString chosen = WriteBitmapFile(folder.filePath("chosen.bmp"), 10, 10);
  TOpenPictureDialog dialog;
  dialog.SetFilter(kFilter);
  {
    DialogAnswer answer(chosen, QStringLiteral("Bitmaps (*.bmp)"));
    ASSERT_TRUE(dialog.Execute());
  }
  {
    DialogAnswer cancel(QString(), QStringLiteral("JPEG Image File (*.jpg *.jpeg)"));
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(cancel.ShownFileName(), "chosen.bmp");
    EXPECT_EQ(cancel.ShownFilter(), "Bitmaps (*.bmp)");
  }
  DialogAnswer again{QString()};
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(again.ShownFileName(), "chosen.bmp");
  EXPECT_EQ(again.ShownFilter(), "Bitmaps (*.bmp)");
  EXPECT_EQ(dialog.FileName(), chosen);
  EXPECT_EQ(dialog.FilterIndex(), 3);
}

TEST(OpenPictureDialog, PreviewFollowsTheFileSelectedInTheList) {
  QTemporaryDir folder;
  const QString first = WriteFile(folder.filePath("a.jpg"), StoredPicture(64, 48));
  WriteBitmapFile(folder.filePath("b.bmp"), 30, 20);
  TOpenPictureDialog dialog;
  dialog.SetFilter(kFilter);
  {
    DialogAnswer answer(first);
    ASSERT_TRUE(dialog.Execute());
  }
  QStringList captions;
  QTimer::singleShot(0, [&] {
    auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(shown, nullptr);
    auto* preview = shown->findChild<PicturePreview*>();
    const auto captionBecomes = [&](const char* caption) {
      static_cast<void>(QTest::qWaitFor([&] { return preview->Caption() == caption; }, 20000));
      captions.push_back(preview->Caption());
    };
    captionBecomes(" (64x48)");         // the remembered file
    QAbstractItemView* list = nullptr;  // the list or the detail view, whichever shows
    for (auto* view : shown->findChildren<QAbstractItemView*>()) {
      if (view->isVisible() && view->model() != nullptr && view->model()->columnCount() > 1)
        list = view;
    }
    ASSERT_NE(list, nullptr);
    static_cast<void>(QTest::qWaitFor(
        [&] { return list->model()->rowCount(list->rootIndex()) == 2; }, 20000));  // listed
    list->setFocus();
    QModelIndex bitmap;
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
      const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
      if (index.data().toString() == "b.bmp") bitmap = index;
    }
    // As a click on it does.
    list->selectionModel()->setCurrentIndex(
        bitmap, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    captionBecomes(" (30x20)");
    shown->reject();
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(captions, QStringList({" (64x48)", " (30x20)"}));
}

struct PreviewCase {
  const char* name;
  const char* file;
  QByteArray content;  // null: write a bitmap of `size`; empty: no file
  QSize size;
  const char* caption;
  QSize shown;  // the reduced picture; 0x0: "(None)"
};

const PreviewCase kPreviewCases[] = {
    {"Jpeg", "photo.jpg", StoredPicture(640, 480), {}, " (640x480)", QSize(640, 480)},
    {"LargeJpegReduced",
     "big.jpeg",
     StoredPicture(2000, 1000),
     {},
     " (2000x1000)",
     QSize(800, 400)},
    {"Bitmap", "drawing.bmp", QByteArray(), QSize(100, 50), " (100x50)", QSize(100, 50)},
    {"DamagedJpeg",
     "broken.jpg",
     QByteArray("\xFF\xD8\xFF\xE0 junk", 9),
     {},
     "Picture:",
     QSize(0, 0)},
    {"MissingFile", "gone.jpg", QByteArray(""), {}, "Picture:", QSize(0, 0)},
    {"OtherKind", "anim.gif", QByteArray("GIF89a"), {}, "Picture:", QSize(0, 0)},
};

void PrintTo(const PreviewCase& row, std::ostream* out) { *out << row.name; }

class PicturePreviewTest : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(PicturePreviewTest, ShowsThePictureAndItsSizeOrNone) {
  const PreviewCase& row = GetParam();
  QTemporaryDir folder;
  const QString path = folder.filePath(row.file);
  if (row.content.isNull()) {
    WriteBitmapFile(path, row.size.width(), row.size.height());
  } else if (!row.content.isEmpty()) {
    WriteFile(path, row.content);
  }
  PicturePreview preview;
  preview.ShowFile(path);
  if (preview.Reading()) {
    // Read off the user-interface thread: the panel changes only once the read is done.
    EXPECT_EQ(preview.Caption(), PicturePreview::kNoPictureCaption);
    QSignalSpy shown(&preview, &PicturePreview::Shown);
    ASSERT_TRUE(shown.wait(20000));
  }
  EXPECT_EQ(preview.Caption(), row.caption);
  EXPECT_EQ(preview.Image().size(), row.shown);
  EXPECT_EQ(preview.PreviewButton()->isEnabled(), !row.shown.isEmpty());
  EXPECT_EQ(preview.PreviewButton()->toolTip(), "Preview");
}

INSTANTIATE_TEST_SUITE_P(Rows, PicturePreviewTest, ::testing::ValuesIn(kPreviewCases), RowName());

TEST(PicturePreview, ButtonOpensALargerWindowThatEscCloses) {
  QTemporaryDir folder;
  PicturePreview preview;
  QSignalSpy shown(&preview, &PicturePreview::Shown);
  preview.ShowFile(WriteFile(folder.filePath("photo.jpg"), StoredPicture(64, 48)));
  ASSERT_TRUE(shown.count() > 0 || shown.wait(20000));
  QString title;
  QTimer::singleShot(50, [&] {
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr) return;
    title = window->windowTitle();
    QTest::keyClick(window, Qt::Key_Escape);
  });
  preview.PreviewButton()->click();  // returns once the window has closed
  EXPECT_EQ(title, "Preview");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
