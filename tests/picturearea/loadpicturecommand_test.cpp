#include "picturearea/loadpicturecommand.h"

#include <QApplication>
#include <QFile>
#include <QFileSystemModel>
#include <QIcon>
#include <QMimeDatabase>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "dataset/field.h"
#include "dialoganswer.h"
#include "messageof.h"
#include "picture/picturerecord.h"
#include "picturearea/filenamedialog.h"
#include "picturearea/image.h"
#include "picturearea/openpicturedialog.h"
#include "picturearea/previewpanel.h"
#include "picturetabletest.h"
#include "picturetestfiles.h"
#include "processlocks.h"
#include "qtprinters.h"
#include "reportederrors.h"
#include "samecontent.h"
#include "specialfiles.h"
#include "writefile.h"

namespace {

const QString kFilter = QStringLiteral(
    "Supported Graphic Files|*.jpg;*.jpeg;*.bmp|JPEG Image File|*.jpg;*.jpeg|Bitmaps|*.bmp|All "
    "Files|*.*");

// The load command on the picture table as the window wires it, the dialog with the window's
// filter; the dialog is answered by typing a path.
class LoadPictureTest : public PictureTableTest {
 protected:
  void SetUp() override {
    PictureTableTest::SetUp();
    if (IsSkipped()) return;
    dialog.SetFilter(kFilter);
    dialog.SetFilterIndex(0);
    jpeg = WriteFile(files.filePath("photo.jpg"), StoredPicture(640, 480, 1));
    bitmap = WriteBitmapFile(files.filePath("drawing.bmp"), 120, 200, 2);
  }

  // Clicks the load button, choosing this path ("" cancels); the failure's text, if any.
  QString Load(const QString& path, const QString& filter = {}) {
    DialogAnswer answer(path, filter);
    const QString failure = MessageOf([&] { RunLoadPictureCommand(dialog, *table, image); });
    EXPECT_TRUE(answer.Shown());
    return failure;
  }

  // Every stored row: name and picture bytes, in id order.
  std::vector<std::pair<QString, QByteArray>> StoredRows() {
    std::vector<std::pair<QString, QByteArray>> rows;
    for (const auto& row :
         Database().Query(QStringLiteral("SELECT PicName, Pic FROM jpegpic ORDER BY id"))) {
      rows.emplace_back(row.at(0).toString(), row.at(1).toByteArray());
    }
    return rows;
  }

  [[nodiscard]] Field& Pic() { return table->FieldByName(kPictureFieldName); }

  QTemporaryDir files;
  QString jpeg;
  QString bitmap;
  TOpenPictureDialog dialog;
};

class LoadCommand : public LoadPictureTest {};

TEST_P(LoadCommand, CancelChangesNothing) {
  AddRecords(1);
  table->Open();
  EXPECT_EQ(Load(QString()), "");
  EXPECT_EQ(table->State(), DataSetState::dsBrowse);
  EXPECT_FALSE(table->Modified());
  EXPECT_EQ(image.Graphic(), nullptr);
}

TEST_P(LoadCommand, EmptyTableGetsANewRecordWithThePictureAndNoName) {
  table->Open();
  EXPECT_EQ(Load(jpeg), "");
  EXPECT_EQ(table->State(), DataSetState::dsInsert);
  ASSERT_NE(image.Graphic(), nullptr);
  EXPECT_EQ(image.Graphic()->Bitmap().size(), QSize(kRecordPictureSide, kRecordPictureSide));
  table->Post();
  const auto rows = StoredRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].first, "");
  EXPECT_TRUE(SameBytes(rows[0].second, FittedBytes(jpeg)));
}

TEST_P(LoadCommand, NameTypedThenPictureLoadedArePostedTogether) {
  AddRecords(1);
  table->Open();
  RunAll(*table, "Edit Name=Harbour");
  EXPECT_EQ(Load(bitmap), "");
  EXPECT_EQ(table->State(), DataSetState::dsEdit);
  table->Post();
  const auto rows = StoredRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].first, "Harbour");
  EXPECT_TRUE(SameBytes(rows[0].second, FittedBytes(bitmap)));
}

TEST_P(LoadCommand, TwoLoadsInARowStoreTheLastOne) {
  AddRecords(1);
  table->Open();
  EXPECT_EQ(Load(jpeg), "");
  EXPECT_EQ(Load(bitmap), "");
  table->Next();  // leaving the record posts it
  const auto rows = StoredRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(SameBytes(rows[0].second, FittedBytes(bitmap)));
  EXPECT_NE(rows[0].second, FittedBytes(jpeg));
}

TEST_P(LoadCommand, CancelledEditKeepsTheRowAndTheAreaShowsItAgain) {
  const QByteArray stored = StoredPicture(50, 40);
  Database().AddRecord(QStringLiteral("r1"), stored);
  table->Open();
  EXPECT_EQ(Load(jpeg), "");
  table->Cancel();
  EXPECT_EQ(StoredRows().at(0).second, stored);
  ASSERT_NE(image.Graphic(), nullptr);
  EXPECT_EQ(image.Graphic()->Bitmap().size(), QSize(50, 40));
}

TEST_P(LoadCommand, ClosedTableFailsAfterTheDialog) {
  EXPECT_EQ(Load(jpeg), "ADOTAble1: Cannot perform this operation on a closed dataset");
  EXPECT_EQ(image.Graphic(), nullptr);
}

// The dialog's preview reads the file selected or typed; a file of the open database shows as
// no picture, unread, also through a link named like a picture.
TEST_P(LoadCommand, PreviewShowsADatabaseFileAsNoPictureUnread) {
  if (Database().Engine() != TestEngine::SQLite) GTEST_SKIP() << "a server keeps no files here";
  table->Open();
  const QString link = files.filePath("database.jpg");
  ASSERT_TRUE(QFile::link(TestDatabase::SqliteFile(), link));
  const QStringList locks = ProcessLocks(QCoreApplication::applicationPid());
  PreviewPanel preview;
  preview.SetDatabaseFiles(table->OpenFiles());
  for (const QString& path : {TestDatabase::SqliteFile(), link}) {
    preview.ShowFile(path);
    EXPECT_FALSE(preview.Reading());
    EXPECT_EQ(preview.Caption(), PreviewPanel::kNoPictureCaption);
  }
  QSignalSpy shown(&preview, &PreviewPanel::Shown);
  preview.ShowFile(jpeg);
  ASSERT_TRUE(shown.wait(20000));
  EXPECT_EQ(preview.Caption(), " (640x480)");
  EXPECT_EQ(ProcessLocks(QCoreApplication::applicationPid()), locks);
}

// The dialog's list, in its detail view too, has icons and types by name: Qt's own provider
// read each listed file's first bytes, and closing the database's files dropped its locks.
TEST_P(LoadCommand, DialogListsTheDatabaseFolderByNamesOnly) {
  if (Database().Engine() != TestEngine::SQLite) GTEST_SKIP() << "a server keeps no files here";
  table->Open();
  // A JPEG under a name that says nothing: read, it would be listed as one.
  WriteFile(TestDatabase::Folder() + QStringLiteral("/unnamed"), StoredPicture(8, 8));
  const QStringList locks = ProcessLocks(QCoreApplication::applicationPid());
  FileNameDialog dialog;
  dialog.setViewMode(QFileDialog::Detail);
  auto* model = dialog.findChild<QFileSystemModel*>();
  ASSERT_NE(model, nullptr);
  QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
  dialog.setDirectory(TestDatabase::Folder());
  dialog.show();
  ASSERT_TRUE(loaded.count() > 0 || loaded.wait(10000));
  // What the list shows is gathered on a thread of the model's own: an entry has its type once
  // its file has been looked at, and any file read for it has been closed again by then.
  const QModelIndex folder = model->index(TestDatabase::Folder());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (int row = 0; row < model->rowCount(folder); ++row) {
          if (model->type(model->index(row, 0, folder)).isEmpty()) return false;
        }
        return model->rowCount(folder) > 0;
      },
      20000));
  QStringList listed;
  for (int row = 0; row < model->rowCount(folder); ++row) {
    const QModelIndex entry = model->index(row, 0, folder);
    EXPECT_FALSE(model->data(entry, Qt::DecorationRole).value<QIcon>().isNull());
    listed.push_back(model->fileName(entry) + QStringLiteral(": ") + model->type(entry));
  }
  EXPECT_EQ(ProcessLocks(QCoreApplication::applicationPid()), locks);
  EXPECT_TRUE(
      listed.contains(QStringLiteral("pictures.sqlite-wal: ") +
                      QMimeDatabase().mimeTypeForName("application/octet-stream").comment()))
      << listed.join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(listed.contains(QStringLiteral("unnamed: ") +
                               QMimeDatabase().mimeTypeForName("image/jpeg").comment()))
      << "typed by its content";
}

PIXHOLD_ON_EVERY_ENGINE(LoadCommand);

// Appends value as size bytes, lowest first, as bitmap headers hold their numbers.
void AppendLittleEndian(QByteArray& bytes, quint64 value, int size) {
  for (int i = 0; i < size; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A bitmap file whose header is complete but names 7 bits per pixel.
QByteArray BitmapOfSevenBitsPerPixel() {
  QByteArray bytes("BM");
  const auto add = [&](quint64 value, int size) { AppendLittleEndian(bytes, value, size); };
  add(58, 4);  // file size
  add(0, 4);
  add(54, 4);  // pixels offset
  add(40, 4);  // information header
  add(1, 4);   // width
  add(1, 4);   // height
  add(1, 2);   // planes
  add(7, 2);   // bits per pixel
  for (int i = 0; i < 7; ++i) add(0, 4);
  return bytes;
}

// A 60-byte run-length bitmap claiming 16000 x 15625 pixels, all but none left out.
QByteArray RleClaimingFarMoreThanItsData() {
  QByteArray bytes("BM");
  const auto add = [&](quint64 value, int size) { AppendLittleEndian(bytes, value, size); };
  add(60, 4);  // file size
  add(0, 4);
  add(58, 4);  // pixels offset
  add(40, 4);  // information header
  add(16000, 4);
  add(15625, 4);
  add(1, 2);  // planes
  add(8, 2);  // bits per pixel
  add(1, 4);  // run-length coded, 8 bits
  add(2, 4);  // data size
  add(0, 8);  // resolution
  add(1, 4);  // colours used
  add(0, 4);
  add(0, 4);       // the one colour
  add(0x0100, 2);  // end of bitmap
  return bytes;
}

// Files of the open SQLite database, which nothing but the driver may open.
enum class DatabaseFile { None, Itself, Log, LinkNamedJpg };

// Loads that produce no picture. The field keeps the bytes it had before the click, unchanged
// and unmarked, so nothing the user had is lost.
struct FailedLoadCase {
  const char* name;
  const char* file;
  QByteArray content;  // none: the file is missing
  const char* filter;
  const char* failure;  // "%1" is the path
  bool areaKeepsPicture;
  SpecialFile special = SpecialFile::None;
  DatabaseFile database = DatabaseFile::None;
};

const FailedLoadCase kFailedLoads[] = {
    {"MissingJpeg", "missing.jpg", QByteArray(), "", "Cannot open file %1", true},
    {"GifUnderAllFiles", "anim.gif", QByteArray("GIF89a\x01\0\x01\0\0\0\0;", 13), "All Files (*)",
     "", false},
    {"DamagedBitmap", "broken.bmp", BitmapOfSevenBitsPerPixel(), "", "Bitmap image is not valid",
     true},
    {"RleClaimingFarMoreThanItsData", "claims.bmp", RleClaimingFarMoreThanItsData(), "",
     "Bitmap image is not valid", true},
    {"FifoNamedJpg", "x.jpg", QByteArray(), "", "Cannot open file %1", true, SpecialFile::Fifo},
    {"LinkToDevZeroNamedJpg", "z.jpg", QByteArray(), "", "Cannot open file %1", true,
     SpecialFile::LinkToDevZero},
    // Opening and closing it would drop the database's locks.
    {"DatabaseFileItself", "", QByteArray(), "All Files (*)", "Cannot open file %1", true,
     SpecialFile::None, DatabaseFile::Itself},
    {"DatabaseLog", "", QByteArray(), "All Files (*)", "Cannot open file %1", true,
     SpecialFile::None, DatabaseFile::Log},
    {"LinkToDatabaseNamedJpg", "database.jpg", QByteArray(), "", "Cannot open file %1", true,
     SpecialFile::None, DatabaseFile::LinkNamedJpg},
};

QString PathOf(const FailedLoadCase& row, const QTemporaryDir& files) {
  switch (row.database) {
    case DatabaseFile::Itself:
      return TestDatabase::SqliteFile();
    case DatabaseFile::Log:
      return TestDatabase::SqliteFile() + QStringLiteral("-wal");
    case DatabaseFile::LinkNamedJpg: {
      const QString link = files.filePath(QString::fromLatin1(row.file));
      EXPECT_TRUE(QFile::link(TestDatabase::SqliteFile(), link));
      return link;
    }
    case DatabaseFile::None:
      break;
  }
  return files.filePath(QString::fromLatin1(row.file));
}

class FailedLoad : public LoadPictureTest {};

TEST_P(FailedLoad, KeepsTheFieldsBytes) {
  const FailedLoadCase& row = kFailedLoads[GetParam().row];
  const QByteArray stored = StoredPicture(50, 40);
  Database().AddRecord(QStringLiteral("r1"), stored);
  table->Open();
  const QStringList locks = ProcessLocks(QCoreApplication::applicationPid());
  const QString path = PathOf(row, files);
  if (!row.content.isNull()) WriteFile(path, row.content);
  MakeSpecialFile(row.special, path);

  ReportedErrors errors;
  EXPECT_EQ(Load(path, QString::fromLatin1(row.filter)),
            QString::fromLatin1(row.failure).arg(path));
  EXPECT_EQ(table->State(), DataSetState::dsEdit);
  EXPECT_TRUE(SameBytes(Pic().AsBytes(), stored));
  EXPECT_FALSE(table->Modified());
  ASSERT_EQ(image.Graphic() != nullptr, true);
  EXPECT_EQ(image.Graphic()->Width() == 50, row.areaKeepsPicture);

  // An empty picture reports the empty stream once, at its first paint, after the paint.
  image.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&image));
  image.repaint();
  QApplication::processEvents();
  image.repaint();
  QApplication::processEvents();
  const std::vector<QString> expected =
      row.areaKeepsPicture ? std::vector<QString>{} : std::vector<QString>{"JPEG error #41"};
  EXPECT_EQ(errors.messages, expected);

  EXPECT_EQ(ProcessLocks(QCoreApplication::applicationPid()), locks);

  table->Post();
  EXPECT_EQ(StoredRows().at(0).second, stored);
}

INSTANTIATE_TEST_SUITE_P(Engines, FailedLoad,
                         ::testing::ValuesIn(OnEveryEngine(kFailedLoads,
                                                           [](TestEngine engine, const auto& row) {
                                                             return engine == TestEngine::SQLite ||
                                                                    row.database ==
                                                                        DatabaseFile::None;
                                                           })),
                         EngineRowName);

}  // namespace
