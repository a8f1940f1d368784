/*
 * Drives a picture window as a user would, with drops, key presses, the clipboard and the save
 * dialog, and checks what reaches the record, the clipboard or the disk. The cases are rows of
 * constant tables; a test finds its row through the index in GetParam().row and runs once for each
 * database engine the row suits. A test first stores a record, then calls Show(), then acts, and
 * last compares the table's state, the bytes and the list of reported errors. The bytes a load
 * should store come from FittedBytes() on a file with the same picture, so the expectations hold
 * no fixed data.
 */
#include "picturearea/picturecommands.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>

#include <gtest/gtest.h>

#include "controls/dbedit.h"
#include "dialoganswer.h"
#include "picture/picturerecord.h"
#include "picturearea/image.h"
#include "picturearea/openpicturedialog.h"
#include "picturetestfiles.h"
#include "picturewindowtest.h"
#include "processlocks.h"
#include "qtprinters.h"
#include "samecontent.h"
#include "writefile.h"

namespace {

// The size of 50 x 40 is a mark: tests recognise the old picture by it, since a picture that has
// been taken in is a square of kRecordPictureSide. As a namespace-scope object it is as a rule
// built before main() runs, so StoredPicture() must not need an application object.
const QByteArray kStoredBefore = StoredPicture(50, 40);

// Where the picture comes from and how it reaches the record.
enum class Way { Drop, DropOnNameBox, PasteKeys };
// Each value has its own branch in the switch of the PictureIn test. That switch has no default,
// so a compiler can warn when a new value is left out.
enum class Source {
  JpegFile,
  BitmapFile,
  PngFile,
  UnknownKindFile,
  ClipboardImage,
  TransparentClipboardImage,
  FailingFile,
  EmptyFile,
  TextAsBitmap,
  CutJpegFile,  // its data ends two thirds of the way
  ClipboardPng,
  LargeClipboardPng,  // past Qt's own 128 MB budget, within ours
  ClipboardPngClaimingHugeSize,
  ClipboardPngNotAPicture,
  ClipboardJpegCut,
  ClipboardEmptyPng,  // an owner that handed nothing over
  ClipboardBmp,       // bytes of a kind only Qt's own readers take
  ClipboardBmpHeaderClaimingHugeSize,
  ClipboardText,
  UnknownKindFileAndImage,
  DatabaseFile,  // the open SQLite database's own file: never opened here
  LinkToDatabaseNamedJpg,
};
// The fixture also has a member function Table(). Both can be used in a test because the name
// before "::" is looked up among types and namespaces only, so Table::Closed is this enum while
// Table().Close() calls the function.
enum class Table { Writable, ReadOnly, Closed };

// The source settles what is made ready, the way how it is handed over. Clipboard sources need
// PasteKeys: they leave the path empty, so a drop would have no file to carry.
struct PictureInCase {
  const char* name;
  Way way;
  Source source;
  Table table;
  const char* failure;  // empty: the picture goes in; "%1" is the path
};

// The two oversized headers test different limits. 60000 x 60000 is 3600000000 pixels, above the
// 250000000 allowed, so the size itself is refused. 16000 x 15000 is 240000000, just below it, so
// that picture is refused for another reason: 60 bytes cannot hold it.
const PictureInCase kPicturesIn[] = {
    {"drop_jpeg_file", Way::Drop, Source::JpegFile, Table::Writable, ""},
    {"drop_bitmap_file_on_the_name_box", Way::DropOnNameBox, Source::BitmapFile, Table::Writable,
     ""},
    {"paste_copied_jpeg_file", Way::PasteKeys, Source::JpegFile, Table::Writable, ""},
    {"paste_clipboard_image", Way::PasteKeys, Source::ClipboardImage, Table::Writable, ""},
    {"paste_transparent_image_lies_on_white", Way::PasteKeys, Source::TransparentClipboardImage,
     Table::Writable, ""},
    {"drop_png_file_is_fitted_as_a_pasted_picture", Way::Drop, Source::PngFile, Table::Writable,
     ""},
    {"paste_copied_png_file", Way::PasteKeys, Source::PngFile, Table::Writable, ""},
    {"drop_file_of_unknown_kind", Way::Drop, Source::UnknownKindFile, Table::Writable,
     "Unknown picture file extension (.txt)"},
    {"paste_file_of_unknown_kind_with_an_image_takes_the_image", Way::PasteKeys,
     Source::UnknownKindFileAndImage, Table::Writable, ""},
    {"paste_png_bytes", Way::PasteKeys, Source::ClipboardPng, Table::Writable, ""},
    {"paste_png_past_qts_own_budget", Way::PasteKeys, Source::LargeClipboardPng, Table::Writable,
     ""},
    {"paste_png_claiming_60000_square", Way::PasteKeys, Source::ClipboardPngClaimingHugeSize,
     Table::Writable,
     "The picture on the clipboard cannot be read: it is 60000 x 60000 pixels, more than "
     "250000000 in all"},
    {"paste_png_that_is_no_picture", Way::PasteKeys, Source::ClipboardPngNotAPicture,
     Table::Writable, "The picture on the clipboard cannot be read: its size cannot be read"},
    {"paste_cut_jpeg", Way::PasteKeys, Source::ClipboardJpegCut, Table::Writable,
     "The picture on the clipboard cannot be read: JPEG error #8"},
    {"paste_picture_never_handed_over", Way::PasteKeys, Source::ClipboardEmptyPng, Table::Writable,
     "The picture on the clipboard cannot be read: the program that holds it did not hand it "
     "over"},
    {"paste_bmp_bytes", Way::PasteKeys, Source::ClipboardBmp, Table::Writable, ""},
    {"paste_bmp_header_claiming_16000_by_15000", Way::PasteKeys,
     Source::ClipboardBmpHeaderClaimingHugeSize, Table::Writable,
     "The picture on the clipboard cannot be read: 60 bytes cannot hold a picture of 16000 x "
     "15000 pixels"},
    {"drop_bitmap_under_a_jpeg_name", Way::Drop, Source::FailingFile, Table::Writable,
     "The picture file %1 cannot be read: it is a Windows bitmap, not a JPEG picture, whatever "
     "its name"},
    {"paste_bitmap_under_a_jpeg_name", Way::PasteKeys, Source::FailingFile, Table::Writable,
     "The picture file %1 cannot be read: it is a Windows bitmap, not a JPEG picture, whatever "
     "its name"},
    {"drop_empty_jpeg_file", Way::Drop, Source::EmptyFile, Table::Writable,
     "The picture file %1 cannot be read: the file is empty"},
    {"drop_text_under_a_bitmap_name", Way::Drop, Source::TextAsBitmap, Table::Writable,
     "The picture file %1 cannot be read: its content is not a Windows bitmap"},
    {"drop_cut_jpeg_file", Way::Drop, Source::CutJpegFile, Table::Writable,
     "The picture file %1 cannot be read: its data ends early, so the file is damaged"},
    {"drop_database_file", Way::Drop, Source::DatabaseFile, Table::Writable, "Cannot open file %1"},
    {"drop_link_to_database_file", Way::Drop, Source::LinkToDatabaseNamedJpg, Table::Writable,
     "Cannot open file %1"},
    {"paste_copied_database_file", Way::PasteKeys, Source::DatabaseFile, Table::Writable,
     "Cannot open file %1"},
    {"drop_on_read_only_table", Way::Drop, Source::JpegFile, Table::ReadOnly,
     "Cannot modify a read-only dataset"},
    {"paste_image_on_read_only_table", Way::PasteKeys, Source::ClipboardImage, Table::ReadOnly,
     "Cannot modify a read-only dataset"},
    {"drop_on_closed_table", Way::Drop, Source::BitmapFile, Table::Closed,
     "Cannot perform this operation on a closed dataset"},
    {"paste_image_on_closed_table", Way::PasteKeys, Source::ClipboardImage, Table::Closed,
     "Cannot perform this operation on a closed dataset"},
    {"paste_text_only", Way::PasteKeys, Source::ClipboardText, Table::Writable,
     "The clipboard holds no picture and no picture file to paste"},
};

// A clipboard picture with a transparent half, and the same laid on white.
QImage HalfTransparent(bool onWhite) {
  // The conversion to ARGB32 gives the pixels an alpha channel to write to. Rows 0 to 79 of the
  // 160 are replaced, and the lower half is the same in both variants. The transparent pixels are
  // black with alpha 0, so code that merely dropped the alpha would yield black and not the white
  // that is expected.
  QImage image = TestPattern(90, 160, 4).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height() / 2; ++y) {
    for (int x = 0; x < image.width(); ++x) {
      image.setPixel(x, y, onWhite ? qRgb(255, 255, 255) : qRgba(0, 0, 0, 0));
    }
  }
  return image;
}

// The bytes of a PNG file of the pattern.
QByteArray PngBytes(const QImage& image) {
  // The buffer writes straight into this array, so it is complete as soon as save() returns. A
  // failed save marks the test as failed but still returns what was written.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "PNG"));
  return bytes;
}

// The CRC-32 that PNG chunks carry, worked out bit by bit without a table. A reader may reject a
// chunk with a wrong checksum, and the tests want the header's size judged instead. For the four
// bytes "IEND" the result is 0xAE426082.
quint32 Crc32(const QByteArray& bytes) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    // Without the cast a byte from 0x80 up could be sign-extended and would flip the upper 24 bits
    // too.
    crc ^= static_cast<unsigned char>(byte);
    // 0u - (crc & 1u) is a mask: all ones when the lowest bit is 1, zero when it is 0. The
    // polynomial is thus applied just when a 1 is shifted out, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG chunk: length, type, data and the checksum of type and data.
QByteArray PngChunk(const QByteArray& type, const QByteArray& data) {
  QByteArray chunk;
  // PNG numbers have their highest byte first, so the shift runs down from 24: a length of 16
  // becomes 00 00 00 10.
  const auto append = [&](quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8) chunk.append(char(value >> shift));
  };
  // The length counts the data alone, without type and checksum: 13 for the IHDR chunk below, 16
  // for IDAT and 0 for IEND.
  append(quint32(data.size()));
  chunk.append(type + data);
  append(Crc32(type + data));
  return chunk;
}

// A PNG whose header claims width x height, with a few bytes of picture data after it.
QByteArray PngHeaderClaiming(quint32 width, quint32 height) {
  // IHDR data is 13 bytes: two sides of 4 bytes and the 5 bytes that follow. A side of 60000 is
  // written as 00 00 EA 60.
  QByteArray header;
  for (const quint32 side : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) header.append(char(side >> shift));
  }
  // Bit depth 8, colour type 2 (RGB), then zero for compression, filter and interlacing. The count
  // of 5 is needed because the text contains zero bytes: read as a plain C string it would end
  // after two.
  header.append("\x08\x02\x00\x00\x00", 5);
  // Sixteen zero bytes are no valid zlib stream, so no picture can be decoded from this. The
  // complaint about the size therefore has to come from the header alone.
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
         PngChunk("IDAT", QByteArray(16, '\0')) + PngChunk("IEND", {});
}

// The 54 bytes of a bitmap's headers claiming width x height at 32 bits a pixel, and a few
// bytes of pixels: 60 in all.
QByteArray BitmapHeaderClaiming(quint32 width, quint32 height) {
  QByteArray bytes;
  // Bitmap numbers have their lowest byte first, the reverse of PNG: a width of 16000 is written
  // as 80 3E 00 00.
  const auto put = [&](quint32 value, int size) {
    for (int i = 0; i < size; ++i) bytes.append(char(value >> (8 * i)));
  };
  bytes.append("BM");
  // The file header is 14 bytes: "BM", the file's size of 60, four reserved bytes, and the offset
  // of the pixels, 54, which is 14 plus the 40 bytes of the next header.
  put(60, 4);
  put(0, 4);
  put(54, 4);
  // The second header: its own size of 40, the two sides, one plane, 32 bits a pixel, and six
  // fields left at zero, which makes 12 + 4 + 24 = 40 bytes. The size field and the real length
  // agree at 60, so just the claimed sides are out of proportion: they would need 960000000 bytes
  // of pixels.
  for (const quint32 field : {40u, width, height}) put(field, 4);
  put(1, 2);
  put(32, 2);
  for (int field = 0; field < 6; ++field) put(0, 4);
  bytes.append(6, '\0');
  return bytes;
}

// A file that cannot be opened fails the test but does not stop it; the caller then gets an empty
// array.
QByteArray ReadWholeFile(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

// Offers encoded bytes under one type, where setImage() would offer an image already decoded. The
// clipboard takes over the QMimeData, so it must come from the heap and must not be deleted here.
void PutOnClipboard(const QString& type, const QByteArray& bytes) {
  auto* data = new QMimeData;
  data->setData(type, bytes);
  QGuiApplication::clipboard()->setMimeData(data);
}

class PictureIn : public PictureWindowTest {};

// Each way in stores what the load command stores for the same picture; a clipboard image
// is fitted as a bitmap file of the same pixels is. Failures give the load's messages and
// keep the record's bytes.
TEST_P(PictureIn, GoesThroughTheLoadCommandsSteps) {
  const PictureInCase& row = kPicturesIn[GetParam().row];
  // Both branches leave the same record behind. It has to be stored before the table refuses
  // changes, so MakeReadOnly() is given the name and the bytes as well.
  if (row.table == Table::ReadOnly) {
    MakeReadOnly(QStringLiteral("Harbour"), kStoredBefore);
  } else {
    Database().AddRecord(QStringLiteral("Harbour"), kStoredBefore);
  }
  // Stays empty for what is put on the clipboard directly. A path that is set has two later uses:
  // it is the file to drop or to copy, and it fills "%1" in the expected message.
  QString path;
  QString expectedFrom;  // the file whose load gives the expected bytes
  switch (row.source) {
    case Source::JpegFile:
      path = expectedFrom = WriteFile(files.filePath("photo.jpg"), StoredPicture(640, 480, 1));
      break;
    case Source::BitmapFile:
      path = expectedFrom = WriteBitmapFile(files.filePath("drawing.bmp"), 120, 200, 2);
      break;
    case Source::FailingFile:  // a bitmap under a JPEG name
      // The content is a real 8 x 8 bitmap and only the name is wrong, so the expected message can
      // say which kind of file it really is.
      path = WriteFile(files.filePath("drawing.jpg"), [&] {
        QFile file(WriteBitmapFile(files.filePath("x.bmp"), 8, 8));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
      }());
      break;
    case Source::EmptyFile:
      path = WriteFile(files.filePath("empty.jpg"), QByteArray());
      break;
    case Source::CutJpegFile: {
      const QByteArray whole = StoredPicture(640, 480, 1);
      // Only the end is missing, so the file still starts as a proper JPEG. Multiplying before
      // dividing keeps the fraction in whole numbers: 30000 bytes would leave 20000.
      path = WriteFile(files.filePath("cut.jpg"), whole.left(whole.size() * 2 / 3));
      break;
    }
    case Source::TextAsBitmap:
      path = WriteFile(files.filePath("notes.bmp"), QByteArray("just some notes"));
      break;
    case Source::DatabaseFile:
      path = TestDatabase::SqliteFile();
      break;
    case Source::LinkToDatabaseNamedJpg:
      // The link's name ends in .jpg, so a check of the name alone would let it through. The
      // expected message names the link, not the file it leads to.
      path = files.filePath("photo.jpg");
      EXPECT_TRUE(QFile::link(TestDatabase::SqliteFile(), path));
      break;
    case Source::PngFile:
      // PNG loses nothing, so a bitmap of the same pattern must give the same stored bytes. Size
      // and pattern number have to match on both lines.
      path = WriteFile(files.filePath("drawing.png"), PngBytes(TestPattern(120, 200, 2)));
      expectedFrom = WriteBitmapFile(files.filePath("same.bmp"), 120, 200, 2);
      break;
    case Source::UnknownKindFile:
      // The content is a true PNG picture, so the refusal can only rest on the .txt extension.
      path = WriteFile(files.filePath("notes.txt"), PngBytes(TestPattern(12, 20)));
      break;
    // The path is left empty although a file is written: if it were set, the block after the
    // switch would replace this clipboard with one that holds the file alone and the image would
    // be lost.
    case Source::UnknownKindFileAndImage: {
      auto* both = new QMimeData;
      both->setUrls({QUrl::fromLocalFile(WriteFile(files.filePath("notes.txt"), "notes"))});
      both->setImageData(TestPattern(500, 260, 3));
      QGuiApplication::clipboard()->setMimeData(both);
      expectedFrom = WriteBitmapFile(files.filePath("same.bmp"), 500, 260, 3);
      break;
    }
    case Source::ClipboardImage:
      QGuiApplication::clipboard()->setImage(TestPattern(500, 260, 3));
      expectedFrom = WriteBitmapFile(files.filePath("same.bmp"), 500, 260, 3);
      break;
    case Source::ClipboardPng:
      PutOnClipboard(QStringLiteral("image/png"), PngBytes(TestPattern(500, 260, 3)));
      expectedFrom = WriteBitmapFile(files.filePath("same.bmp"), 500, 260, 3);
      break;
    case Source::LargeClipboardPng: {
      // 6000 x 6000 at 4 bytes a pixel is 144 MB; one colour keeps the file small.
      QImage large(6000, 6000, QImage::Format_RGB32);
      large.fill(qRgb(20, 140, 60));
      PutOnClipboard(QStringLiteral("image/png"), PngBytes(large));
      // A single colour stays that colour however it is scaled, and both pictures are square. The
      // expected picture can thus be made at its final size, without writing a 6000 x 6000 bitmap.
      QImage small(kRecordPictureSide, kRecordPictureSide, QImage::Format_RGB32);
      small.fill(qRgb(20, 140, 60));
      expectedFrom = files.filePath("same.bmp");
      ASSERT_TRUE(small.convertToFormat(QImage::Format_RGB888).save(expectedFrom, "BMP"));
      break;
    }
    case Source::ClipboardPngClaimingHugeSize:
      PutOnClipboard(QStringLiteral("image/png"), PngHeaderClaiming(60000, 60000));
      break;
    case Source::ClipboardPngNotAPicture:
      PutOnClipboard(QStringLiteral("image/png"), "not a picture");
      break;
    case Source::ClipboardJpegCut:
      PutOnClipboard(QStringLiteral("image/jpeg"), StoredPicture(200, 100).left(400));
      break;
    case Source::ClipboardText:
      QGuiApplication::clipboard()->setText(QStringLiteral("just words"));
      break;
    case Source::ClipboardEmptyPng:
      PutOnClipboard(QStringLiteral("image/png"), QByteArray());
      break;
    case Source::ClipboardBmp:
      PutOnClipboard(QStringLiteral("image/bmp"),
                     ReadWholeFile(WriteBitmapFile(files.filePath("pasted.bmp"), 500, 260, 3)));
      expectedFrom = files.filePath("pasted.bmp");
      break;
    case Source::ClipboardBmpHeaderClaimingHugeSize:
      PutOnClipboard(QStringLiteral("image/bmp"), BitmapHeaderClaiming(16000, 15000));
      break;
    case Source::TransparentClipboardImage:
      QGuiApplication::clipboard()->setImage(HalfTransparent(false));
      expectedFrom = files.filePath("same.bmp");
      // The expected picture is saved without alpha, with white where the clipboard image is
      // transparent. The file format follows from the .bmp extension.
      ASSERT_TRUE(HalfTransparent(true).convertToFormat(QImage::Format_RGB888).save(expectedFrom));
      break;
  }
  // A copied file reaches the clipboard as a URL, not as its content. For a drop the clipboard is
  // left alone and the path is handed to DropFiles().
  if (!path.isEmpty() && row.way == Way::PasteKeys) {
    auto* copied = new QMimeData;
    copied->setUrls({QUrl::fromLocalFile(path)});
    QGuiApplication::clipboard()->setMimeData(copied);
  }
  Show();
  // The table is closed after the window has shown the record, so the window has to cope with
  // losing it. The name box is expected to be empty from then on.
  if (row.table == Table::Closed) Table().Close();
  form->DBEdit1->setFocus();
  // Taken after all preparations, so a difference can only come from the drop or paste. It matters
  // for SQLite: under POSIX rules, closing any descriptor of a file drops all the locks the
  // process holds on it, so even a brief look into the database file could lose the database's own
  // locks.
  const QStringList locks = ProcessLocks(QCoreApplication::applicationPid());

  switch (row.way) {
    case Way::Drop:
      DropFiles(form.get(), {path});
      break;
    case Way::DropOnNameBox:
      DropFiles(form->DBEdit1, {path});
      break;
    case Way::PasteKeys:
      QTest::keyClick(form->DBEdit1, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
      break;
  }
  // Lets work that was queued by the drop or the key press run before anything is checked.
  QApplication::processEvents();

  // The whole list is compared, so a success must report nothing and a failure exactly one
  // message. Texts without "%1" pass through unchanged.
  const QString failure = QString::fromUtf8(row.failure).replace(QStringLiteral("%1"), path);
  EXPECT_EQ(errors->messages,
            failure.isEmpty() ? std::vector<QString>{} : std::vector<QString>{failure});
  EXPECT_EQ(ProcessLocks(QCoreApplication::applicationPid()), locks);
  EXPECT_EQ(form->Dlg->FileName(), "");  // the load dialog's choice is its own
  EXPECT_EQ(form->DBEdit1->text(), row.table == Table::Closed ? "" : "Harbour");
  // Has to come before the check for a failure: closed-table rows expect a message too, but a
  // closed table is not in browse state and has no current record whose bytes could be compared.
  if (row.table == Table::Closed) {
    EXPECT_FALSE(Table().Active());
    return;
  }
  if (!failure.isEmpty()) {
    // The record as it was: not even in edit state.
    EXPECT_EQ(Table().State(), DataSetState::dsBrowse);
    EXPECT_TRUE(SameBytes(PicBytes(), kStoredBefore));
    ASSERT_NE(form->Image1->Graphic(), nullptr);
    EXPECT_EQ(form->Image1->Graphic()->Width(), 50);  // the area keeps what it showed
    return;
  }
  EXPECT_EQ(Table().State(), DataSetState::dsEdit);  // left for the user to post
  ASSERT_NE(form->Image1->Graphic(), nullptr);
  // The result is square whatever the shape of the source, 640 x 480 as well as 120 x 200.
  EXPECT_EQ(form->Image1->Graphic()->Bitmap().size(),
            QSize(kRecordPictureSide, kRecordPictureSide));
  Table().Post();
  // Still one row: the picture changed the existing record and did not add another.
  ASSERT_EQ(StoredRows().size(), 1u);
  EXPECT_EQ(StoredRows()[0].first, "Harbour");
  // Comparing bytes and not just pixels shows that this way in and a load of the expected file
  // agree in both the fitting and the JPEG encoding.
  EXPECT_TRUE(SameBytes(StoredRows()[0].second, FittedBytes(expectedFrom)));
}

// The rows that use TestDatabase::SqliteFile() run on SQLite alone. A new source that uses that
// file has to be added to this condition.
INSTANTIATE_TEST_SUITE_P(
    Engines, PictureIn,
    ::testing::ValuesIn(OnEveryEngine(kPicturesIn,
                                      [](TestEngine engine, const auto& row) {
                                        return engine == TestEngine::SQLite ||
                                               (row.source != Source::DatabaseFile &&
                                                row.source != Source::LinkToDatabaseNamedJpg);
                                      })),
    EngineRowName);

// After a change whose picture came in by the load button, a drop or a paste ends, the area
// shows what the record then holds: the stored picture again after Cancel, the loaded one
// (not a decoding of its stored bytes) after Post.
struct ChangeEndCase {
  const char* name;
  Way way;    // PasteKeys pastes a clipboard image; Drop and DropOnNameBox drop a JPEG file
  bool load;  // the load button instead
  bool post;  // Post instead of Cancel
};

// In the rows with load set, the way is not looked at: the test checks load first.
const ChangeEndCase kChangeEnds[] = {
    {"load_then_cancel", Way::Drop, true, false},
    {"drop_then_cancel", Way::Drop, false, false},
    {"paste_then_cancel", Way::PasteKeys, false, false},
    {"load_then_post", Way::Drop, true, true},
};

class PictureAfterChange : public PictureWindowTest {};

TEST_P(PictureAfterChange, TheAreaShowsWhatTheRecordHolds) {
  const ChangeEndCase& row = kChangeEnds[GetParam().row];
  Database().AddRecord(QStringLiteral("Harbour"), kStoredBefore);
  const QString jpeg = WriteFile(files.filePath("photo.jpg"), StoredPicture(640, 480, 1));
  QGuiApplication::clipboard()->setImage(TestPattern(500, 260, 3));
  Show();
  if (row.load) {
    // The answer is set up before the click, so it is ready when the dialog opens, and it lasts
    // only to the end of this block.
    const DialogAnswer answer(jpeg);
    form->BitBtn1Click(nullptr);
  } else if (row.way == Way::PasteKeys) {
    QTest::keyClick(form->DBEdit1, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
  } else {
    DropFiles(form.get(), {jpeg});
  }
  QApplication::processEvents();
  // If the record were not being edited, Cancel or Post would end no change and the checks below
  // would prove nothing.
  ASSERT_EQ(Table().State(), DataSetState::dsEdit);
  // A copy taken before the change ends. QImage shares its pixels by reference count, so this one
  // stays valid even if the area replaces its graphic.
  const QImage loaded = form->Image1->Graphic()->Bitmap();
  if (row.post) {
    Table().Post();
  } else {
    Table().Cancel();
  }
  EXPECT_TRUE(errors->messages.empty());
  ASSERT_NE(form->Image1->Graphic(), nullptr);
  if (row.post) {
    // JPEG loses detail, so a picture decoded again from the stored bytes would as a rule differ
    // in some pixels. Equal pixels show that the loaded picture was kept.
    EXPECT_TRUE(SamePixels(form->Image1->Graphic()->Bitmap(), loaded));
  } else {
    EXPECT_EQ(form->Image1->Graphic()->Bitmap().size(), QSize(50, 40));  // kStoredBefore's
  }
}

PIXHOLD_ON_EVERY_ENGINE(PictureAfterChange, kChangeEnds);

// Copy and save take the field's current bytes: the stored picture, or the fitted one after
// a load that is not posted yet.
struct PictureOutCase {
  const char* name;
  bool loadFirst;
};

const PictureOutCase kPicturesOut[] = {{"stored_picture", false}, {"loaded_not_posted", true}};

class PictureOut : public PictureWindowTest {
 protected:
  void SetUp() override {
    PictureWindowTest::SetUp();
    // A skip inside the base class's SetUp() returns from that function only. Without this line
    // the code below would go on without the set-up it needs.
    if (IsSkipped()) return;
    // The name contains characters that file names cannot hold on some systems; the save test
    // checks what becomes of them.
    Database().AddRecord(QStringLiteral("Quay: north/south?"), kStoredBefore);
    Show();
    expected = kStoredBefore;
    if (kPicturesOut[GetParam().row].loadFirst) {
      const QString drawing = WriteBitmapFile(files.filePath("drawing.bmp"), 70, 30, 5);
      // The drop leaves the table in edit state and nothing is posted, so the database still holds
      // kStoredBefore while the field holds the fitted drawing.
      DropFiles(form.get(), {drawing});
      expected = FittedBytes(drawing);
    }
  }

  // The bytes the field holds once SetUp() is done. Both tests compare their output with them.
  QByteArray expected;
};

// The clipboard must offer two forms at once: the field's JPEG bytes unchanged, with no second
// lossy encoding, and a decoded image for programs that take only that.
TEST_P(PictureOut, CopyGivesTheExactBytesAndTheImage) {
  QTest::keyClick(form->DBEdit1, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(SameBytes(copied->data(QStringLiteral("image/jpeg")), expected));
  // The expected pixels are decoded from the JPEG bytes and not taken from the original drawing,
  // whose pixels the compression may have changed.
  TJPEGImage decoded;
  decoded.LoadFromBytes(expected);
  EXPECT_TRUE(SamePixels(qvariant_cast<QImage>(copied->imageData()), decoded.Bitmap()));
  EXPECT_EQ(errors->messages, std::vector<QString>{});
}

TEST_P(PictureOut, SaveWritesTheExactBytesUnderTheProposedName) {
  const QString target = files.filePath("saved.jpg");
  DialogAnswer answer(target);
  QTest::keyClick(form->DBEdit1, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(answer.Shown());
  // The colon, the slash and the question mark each become an underscore and the blank stays:
  // "Quay: north/south?" gives "Quay_ north_south_" plus the extension.
  EXPECT_EQ(answer.ShownFileName(), "Quay_ north_south_.jpg");
  QFile saved(target);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(SameBytes(saved.readAll(), expected));
  // The filter is needed because in the row with loadFirst the same folder also holds drawing.bmp.
  EXPECT_EQ(QDir(files.path()).entryList(QDir::Files).filter(QStringLiteral("saved")),
            QStringList{"saved.jpg"});  // no temporary file left beside it
  EXPECT_EQ(errors->messages, std::vector<QString>{});
}

PIXHOLD_ON_EVERY_ENGINE(PictureOut, kPicturesOut);

// The save dialog's question before replacing a file: "No" keeps the file and the dialog
// open (then cancelled), "Yes" replaces it; the open database's file is refused before any
// question: the table would lose its data.
struct OverwriteCase {
  const char* name;
  QMessageBox::StandardButton answer;
  bool databaseFile = false;  // the name typed is that of the SQLite database file
};

const OverwriteCase kOverwrites[] = {{"answer_no", QMessageBox::No},
                                     {"answer_yes", QMessageBox::Yes},
                                     {"answer_yes_over_the_database_file", QMessageBox::Yes, true}};

class OverwriteQuestion : public PictureWindowTest {};

TEST_P(OverwriteQuestion, DecidesWhetherTheFileIsReplaced) {
  const OverwriteCase& row = kOverwrites[GetParam().row];
  Database().AddRecord(QStringLiteral("Harbour"), kStoredBefore);
  Show();
  const QString target = row.databaseFile
                             ? TestDatabase::SqliteFile()
                             : WriteFile(files.filePath("Harbour.jpg"), QByteArray("keep me"));
  const QString folder = QFileInfo(target).absolutePath();
  QString question;
  // Counts the timer ticks that found the file dialog on top. Only the first of them starts the
  // typing, so the name is entered once.
  int dialogsSeen = 0;
  QTimer answerer;
  answerer.setInterval(5);
  // The key press below does not return while the save dialog is open, so this timer has to work
  // the dialogs from inside their event loop. The first tick that sees the file dialog starts the
  // typing; later ticks do nothing until the question appears and is answered. After "No" the file
  // dialog is on top again and, as the question is now known, is cancelled.
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal); box != nullptr && box->isVisible()) {
      question = box->text();
      box->button(row.answer)->click();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal);
               dialog != nullptr && dialog->isVisible() && dialogsSeen++ == 0) {
      dialog->setDirectory(folder);
      // Naming the dialog as context drops the call if the dialog is gone before the 200 ms are
      // over.
      QTimer::singleShot(200, dialog, [dialog, &target] {
        // This object name belongs to the dialog Qt draws itself. A native dialog has no such
        // child, so the test needs native dialogs to be off.
        auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        nameBox->setText(QFileInfo(target).fileName());
        QTest::keyClick(nameBox, Qt::Key_Return);
      });
    } else if (dialog != nullptr && dialog->isVisible() && !question.isEmpty()) {
      // Ends the "No" row. Without it the dialog would stay open and the key press below would
      // never return.
      dialog->reject();
    }
  });
  answerer.start();
  QTest::keyClick(form->DBEdit1, Qt::Key_S, Qt::ControlModifier);
  if (row.databaseFile) {
    EXPECT_EQ(question, "") << "refused before the question";
    EXPECT_EQ(errors->messages,
              std::vector<QString>{QStringLiteral("Cannot create file %1").arg(target)});
    // The table still has its file.
    Table().Edit();
    Table().FieldByName(kNameFieldName).SetAsString(QStringLiteral("after"));
    Table().Post();
    EXPECT_EQ(StoredRows().at(0).first, "after");
    return;
  }
  // The question must name the file at stake. This also shows that it was asked at all, as an
  // empty text could not contain the name.
  EXPECT_TRUE(question.contains(QFileInfo(target).fileName())) << question.toStdString();
  QFile saved(target);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(
      SameBytes(saved.readAll(), row.answer == QMessageBox::Yes ? kStoredBefore : "keep me"));
  // The folder must hold this one file after either answer, so neither a refused nor a finished
  // save leaves another file behind.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Harbour.jpg"});
}

// The row that types the database file's name runs on SQLite alone, the engine that file belongs
// to.
INSTANTIATE_TEST_SUITE_P(Engines, OverwriteQuestion,
                         ::testing::ValuesIn(OnEveryEngine(kOverwrites,
                                                           [](TestEngine engine, const auto& row) {
                                                             return engine == TestEngine::SQLite ||
                                                                    !row.databaseFile;
                                                           })),
                         EngineRowName);

// The context menu offers what can apply: paste needs a writable table and a picture or
// files on the clipboard; copy and save a picture in the record; import a writable table;
// export an open table with records.
// What the record's picture field holds.
enum class Stored { Picture, Nothing, FirstByteZero };

struct MenuCase {
  const char* name;
  Table table;
  Stored stored;
  bool clipboardImage;
  // Whether each item should be enabled, in the order in which the menu lists them.
  bool paste, copy, save, import, exportAll;
};

const MenuCase kMenus[] = {
    {"picture_and_clipboard_image", Table::Writable, Stored::Picture, true, true, true, true, true,
     true},
    {"no_picture_empty_clipboard", Table::Writable, Stored::Nothing, false, false, false, false,
     true, true},
    // Shown as no picture, so nothing to copy or save either.
    {"value_whose_first_byte_is_0", Table::Writable, Stored::FirstByteZero, false, false, false,
     false, true, true},
    {"read_only_table", Table::ReadOnly, Stored::Picture, true, false, true, true, false, true},
    {"closed_table", Table::Closed, Stored::Picture, true, false, false, false, false, false},
};

class PictureMenu : public PictureWindowTest {};

TEST_P(PictureMenu, EnablesWhatCanApplyAndNamesItsItems) {
  const MenuCase& row = kMenus[GetParam().row];
  // No value at all and a value that starts with a zero byte are separate cases. The length of 3
  // is given because the text begins with that zero byte and would otherwise count as empty.
  const std::optional<QByteArray> picture =
      row.stored == Stored::Picture         ? std::optional<QByteArray>(kStoredBefore)
      : row.stored == Stored::FirstByteZero ? std::optional<QByteArray>(QByteArray("\0\xff\xd8", 3))
                                            : std::nullopt;
  if (row.table == Table::ReadOnly) {
    // Reading *picture needs a value, so a read-only row must not use Stored::Nothing.
    MakeReadOnly(QStringLiteral("Harbour"), *picture);
  } else {
    Database().AddRecord(QStringLiteral("Harbour"), picture);
  }
  if (row.clipboardImage) {
    QGuiApplication::clipboard()->setImage(TestPattern(10, 10));
  } else {
    // The clipboard outlives a single test, so a picture left by an earlier one could enable
    // "Paste picture" here.
    QGuiApplication::clipboard()->clear();
  }
  Show();
  if (row.table == Table::Closed) Table().Close();

  // Asked for only once the table and the clipboard are in their final state. The caller owns the
  // menu, and the actions listed next are valid only as long as it lives.
  const std::unique_ptr<QMenu> menu = Commands().ContextMenu();
  const QList<QAction*> actions = menu->actions();
  // The window's browse commands follow these (browsecommands_test.cpp).
  const std::vector<std::pair<QString, bool>> expected = {
      {"Paste picture", row.paste},
      {"Copy picture", row.copy},
      {QString::fromUtf8("Save picture as…"), row.save},
      {QString::fromUtf8("Import pictures…"), row.import},
      {QString::fromUtf8("Export all pictures…"), row.exportAll}};
  // Strictly more, because other commands follow these five. The check also keeps actions[i] below
  // within the list.
  ASSERT_GT(actions.size(), qsizetype(expected.size()));
  // popup() returns at once, where exec() would wait for a choice that nobody makes.
  menu->popup(form->Image1->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu.get());
  ASSERT_NE(accessible, nullptr);
  ASSERT_GT(accessible->childCount(), int(expected.size()));
  for (int i = 0; i < int(expected.size()); ++i) {
    EXPECT_EQ(actions[i]->text(), expected[i].first);
    EXPECT_EQ(actions[i]->isEnabled(), expected[i].second) << expected[i].first.toStdString();
    // The name given to screen readers must be the same as the visible text.
    EXPECT_EQ(accessible->child(i)->text(QAccessible::Name), expected[i].first);
  }
  menu->hide();
}

PIXHOLD_ON_EVERY_ENGINE(PictureMenu, kMenus);

// The window's shortcuts leave the name box its own keys: Ctrl+V still pastes text there.
class NameBoxKeys : public PictureWindowTest {};

// One clipboard holds text and an image together, so the keys alone decide which is pasted. The
// text typed first must also survive the picture paste, although neither has been posted yet.
TEST_P(NameBoxKeys, CtrlVPastesTextAndCtrlShiftVThePicture) {
  Database().AddRecord(QStringLiteral("Harbour"), kStoredBefore);
  Show();
  form->DBEdit1->setFocus();
  // Moves the cursor to the end and selects nothing. If the name were selected, the paste would
  // replace "Harbour" instead of adding to it.
  form->DBEdit1->end(false);
  auto* both = new QMimeData;
  both->setText(QStringLiteral(" south"));
  both->setImageData(TestPattern(60, 60, 9));
  QGuiApplication::clipboard()->setMimeData(both);

  QTest::keyClick(form->DBEdit1, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form->DBEdit1->text(), "Harbour south");
  EXPECT_TRUE(SameBytes(PicBytes(), kStoredBefore));
  QTest::keyClick(form->DBEdit1, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(form->DBEdit1->text(), "Harbour south");
  // It is enough here that the bytes changed; the PictureIn test checks exactly what a pasted
  // image becomes.
  EXPECT_NE(PicBytes(), kStoredBefore);
  EXPECT_EQ(QApplication::focusWidget(), form->DBEdit1);
  Table().Post();
  EXPECT_EQ(StoredRows().at(0).first, "Harbour south");
  EXPECT_EQ(errors->messages, std::vector<QString>{});
}

PIXHOLD_ON_EVERY_ENGINE(NameBoxKeys);

}  // namespace
