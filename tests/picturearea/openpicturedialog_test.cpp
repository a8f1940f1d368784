#include "picturearea/openpicturedialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "dialoganswer.h"
#include "picturearea/previewpanel.h"
#include "picturetestfiles.h"
#include "qtprinters.h"
#include "specialfiles.h"
#include "writefile.h"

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
    auto* preview = shown->findChild<PreviewPanel*>();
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

// Names typed key by key while the dialog shows pics/set/g, which has a sibling folder
// pics/set/b; "%1" stands for pics. Each is opened whatever the list selects meanwhile.
struct TypedName {
  const char* name;
  const char* typed;
  const char* chosen;  // below pics
};

void PrintTo(const TypedName& row, std::ostream* out) { *out << row.name; }

class OpenPictureDialogTyped : public ::testing::TestWithParam<TypedName> {};

TEST_P(OpenPictureDialogTyped, OpensTheTypedFile) {
  QTemporaryDir pics;
  ASSERT_TRUE(QDir(pics.path()).mkpath("set/g") && QDir(pics.path()).mkpath("set/b"));
  const QString shown = WriteFile(pics.filePath("set/g/photo.jpg"), StoredPicture(64, 48));
  WriteFile(pics.filePath("set/b/other.jpg"), StoredPicture(32, 24));
  TOpenPictureDialog dialog;
  dialog.SetFilter(kFilter);
  {
    DialogAnswer answer(shown);
    ASSERT_TRUE(dialog.Execute());
  }
  bool openEnabled = false;
  QTimer::singleShot(0, [&] {
    auto* fileDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(fileDialog, nullptr);
    auto* model = fileDialog->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex folder = model->index(fileDialog->directory().absolutePath());
    static_cast<void>(QTest::qWaitFor([&] { return !model->canFetchMore(folder); }, 5000));
    QApplication::processEvents();
    auto* name = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->clear();
    QTest::keyClicks(name, QString::fromUtf8(GetParam().typed).arg(pics.path()));
    QApplication::processEvents();
    auto* buttons = fileDialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    openEnabled = buttons->button(QDialogButtonBox::Open)->isEnabled();
    QTest::keyClick(name, Qt::Key_Return);
    // A refused name leaves the dialog open.
    QTimer::singleShot(500, fileDialog, &QDialog::reject);
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_TRUE(openEnabled);
  EXPECT_EQ(dialog.FileName(), pics.filePath(QString::fromUtf8(GetParam().chosen)));
}

const TypedName kTypedNames[] = {
    {"FullPathInTheShownFolder", "%1/set/g/photo.jpg", "set/g/photo.jpg"},
    {"FullPathOfAMissingFile", "%1/set/g/new.jpg", "set/g/new.jpg"},
    {"FullPathInTheSiblingFolder", "%1/set/b/other.jpg", "set/b/other.jpg"},
    {"RelativePath", "../b/other.jpg", "set/b/other.jpg"},
    {"BareName", "photo.jpg", "set/g/photo.jpg"},
    {"BareNameOfAMissingFile", "new.bmp", "set/g/new.bmp"},
};

INSTANTIATE_TEST_SUITE_P(Names, OpenPictureDialogTyped, ::testing::ValuesIn(kTypedNames),
                         RowName());

struct PreviewCase {
  const char* name;
  const char* file;
  QByteArray content;  // null: write a bitmap of `size`; empty: no file, or the special file
  QSize size;
  const char* caption;
  QSize shown;  // the reduced picture; 0x0: "(None)"
  SpecialFile special = SpecialFile::None;
  // Nonzero: the file is this long, what follows the content a hole (of a bitmap of `size`,
  // every row).
  qint64 hollowBytes = 0;
};

constexpr qint64 kHollowPhotoBytes = 54 + 8192LL * 3 * 5600;
static_assert(kHollowPhotoBytes > ReducedPicture::kMaxPreviewJpegBytes);

const PreviewCase kPreviewCases[] = {
    {"Jpeg", "photo.jpg", StoredPicture(640, 480), {}, " (640x480)", QSize(640, 480)},
    {"LargeJpegReduced",
     "big.jpeg",
     StoredPicture(2000, 1000),
     {},
     " (2000x1000)",
     QSize(800, 400)},
    // Every scan of a JPEG is decoded whatever it shows: past the limit it is not read.
    {"JpegLargerThanTheLimit",
     "long.jpg",
     StoredPicture(640, 480),
     {},
     "Picture:",
     QSize(0, 0),
     SpecialFile::None,
     ReducedPicture::kMaxPreviewJpegBytes + 1},
    {"Bitmap", "drawing.bmp", QByteArray(), QSize(100, 50), " (100x50)", QSize(100, 50)},
    // Read at the rows it shows, so its file's size does not matter.
    {"BitmapLargerThanTheJpegLimit", "scan.bmp", QByteArray(), QSize(8192, 5600), " (8192x5600)",
     QSize(800, 546), SpecialFile::None, kHollowPhotoBytes},
    // 288 MB of rows announced, half of them there.
    {"LargeBitmapShorterThanItsHeader", "cut.bmp", QByteArray(), QSize(12000, 8000),
     "Picture:", QSize(0, 0), SpecialFile::None, 54 + 12000LL * 3 * 4000},
    {"DamagedJpeg",
     "broken.jpg",
     QByteArray("\xFF\xD8\xFF\xE0 junk", 9),
     {},
     "Picture:",
     QSize(0, 0)},
    {"MissingFile", "gone.jpg", QByteArray(""), {}, "Picture:", QSize(0, 0)},
    {"OtherKind", "anim.gif", QByteArray("GIF89a"), {}, "Picture:", QSize(0, 0)},
    // The read would wait for a writer for good, and the dialog could not close.
    {"Fifo", "x.jpg", QByteArray(""), {}, "Picture:", QSize(0, 0), SpecialFile::Fifo},
    // The read would never end, and memory would grow without bound.
    {"LinkToDevZero",
     "z.jpg",
     QByteArray(""),
     {},
     "Picture:",
     QSize(0, 0),
     SpecialFile::LinkToDevZero},
};

void PrintTo(const PreviewCase& row, std::ostream* out) { *out << row.name; }

class PreviewPanelTest : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewPanelTest, ShowsThePictureAndItsSizeOrNone) {
  const PreviewCase& row = GetParam();
  QTemporaryDir folder;
  const QString path = folder.filePath(row.file);
  if (row.content.isNull() && row.hollowBytes != 0) {
    WriteHollowBitmapFile(path, row.size.width(), row.size.height(), row.hollowBytes);
  } else if (row.content.isNull()) {
    WriteBitmapFile(path, row.size.width(), row.size.height());
  } else if (!row.content.isEmpty()) {
    WriteFile(path, row.content);
    if (row.hollowBytes != 0) {
      EXPECT_TRUE(QFile::resize(path, row.hollowBytes));
    }
  }
  MakeSpecialFile(row.special, path);
  PreviewPanel preview;
  preview.ShowFile(path);
  if (preview.Reading()) {
    // Read off the user-interface thread: the panel changes only once the read is done.
    EXPECT_EQ(preview.Caption(), PreviewPanel::kNoPictureCaption);
    QSignalSpy shown(&preview, &PreviewPanel::Shown);
    ASSERT_TRUE(shown.wait(20000));
  }
  EXPECT_EQ(preview.Caption(), row.caption);
  EXPECT_EQ(preview.Image().size(), row.shown);
  EXPECT_EQ(preview.PreviewButton()->isEnabled(), !row.shown.isEmpty());
  EXPECT_EQ(preview.PreviewButton()->toolTip(), "Preview");
}

INSTANTIATE_TEST_SUITE_P(Rows, PreviewPanelTest, ::testing::ValuesIn(kPreviewCases), RowName());

// Names typed one key after another each ask for a read; only the last one's result shows.
TEST(PreviewPanel, ANewerRequestReplacesTheRunningRead) {
  QTemporaryDir folder;
  const QString large = WriteFile(folder.filePath("large.jpg"), StoredPicture(3000, 2000));
  const QString small = WriteFile(folder.filePath("small.jpg"), StoredPicture(64, 48));
  PreviewPanel preview;
  QSignalSpy shown(&preview, &PreviewPanel::Shown);
  preview.ShowFile(large);
  preview.ShowFile(small);
  ASSERT_TRUE(shown.wait(20000));
  EXPECT_EQ(preview.Caption(), " (64x48)");
  // One thread reads, in the order asked: the large read ended before the small one began, so
  // whatever it handed over was delivered before the small one's result.
  QApplication::processEvents();
  EXPECT_EQ(shown.count(), 1);
}

// Closing the dialog stops a read running on a large file rather than waiting for its end.
TEST(PreviewPanel, ClosingStopsTheRunningRead) {
  QTemporaryDir folder;
  const QString large = WriteFile(folder.filePath("large.jpg"), StoredPicture(3000, 2000));
  {
    PreviewPanel preview;
    preview.ShowFile(large);
    EXPECT_TRUE(preview.Reading());
  }
  // Nothing is left behind to deliver a result.
  QApplication::processEvents();
}

TEST(PreviewPanel, ButtonOpensALargerWindowThatEscCloses) {
  QTemporaryDir folder;
  PreviewPanel preview;
  QSignalSpy shown(&preview, &PreviewPanel::Shown);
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
