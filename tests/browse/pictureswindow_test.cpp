// The pictures window over real tables on every engine: the grid following every table
// operation without starting over, the looks of pictures, broken pictures and none, the keys
// and the thumbnails' accessible names.
#include <QAbstractItemModel>
#include <QAccessible>
#include <QColor>
#include <QDeadlineTimer>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include "browse/pictureswindow.h"
#include "browse/thumbnailmodel.h"
#include "browse/thumbnailview.h"
#include "browsetest.h"
#include "dataset/field.h"
#include "dataset/sql/storagemessages.h"
#include "picture/jpegencode.h"
#include "picture/picturerecord.h"

namespace {

// Encodes a picture of one colour. JPEG is lossy, so the decoded pixels are compared by Near and
// not for equality.
QByteArray Plain(const QColor& colour, int width = kRecordPictureSide,
                 int height = kRecordPictureSide) {
  QImage picture(width, height, QImage::Format_RGB888);
  picture.fill(colour);
  return EncodeJpeg(picture, 90);
}

const QColor kRed(200, 30, 30);
const QColor kBlue(30, 30, 200);

// Fixture with a pictures window that is built but not yet opened. A test adds its records, opens
// the table and then calls Show. From then on the log of model signals tells whether the grid
// followed by single rows or started over with a reset.
class PicturesTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    if (IsSkipped()) return;
    window = std::make_unique<PicturesWindow>(*source, nullptr);
    ThumbnailModel& model = window->Model();
    // Logs just the first row of a range: a new row at index 1 becomes "insert:1".
    const auto record = [this](const char* what, int at) {
      changes.push_back(QStringLiteral("%1:%2").arg(QLatin1String(what)).arg(at));
    };
    // The slots copy the local lambda, since a reference to it would dangle once SetUp returns.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                     [=](const QModelIndex&, int first, int) { record("insert", first); });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
                     [=](const QModelIndex&, int first, int) { record("remove", first); });
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model,
                     [this] { changes.push_back(QStringLiteral("reset")); });
  }
  void TearDown() override {
    // The window goes first, while the source it was built on still exists.
    window.reset();
    BrowseTest::TearDown();
  }

  // Opens the window and forgets the changes that opening caused. The assertion inside returns
  // from this helper alone, so after a failure the calling test still runs on.
  void Show() {
    window->Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    changes.clear();
  }

  // The grid as names in order ("_" for none), the current record marked with "*".
  QString Grid() {
    const ThumbnailModel& model = window->Model();
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row) {
      const QModelIndex index = model.index(row);
      QString name = index.data(Qt::DisplayRole).toString();
      if (name.isEmpty()) name = QStringLiteral("_");
      if (index.data(ThumbnailModel::CurrentRole).toBool()) name += QLatin1Char('*');
      cells.push_back(name);
    }
    return cells.join(QLatin1Char(' '));
  }

  // Once every thumbnail in view shows its final look.
  bool Settled() {
    QDeadlineTimer deadline(20000);
    do {
      QApplication::processEvents();
      const auto [first, last] = window->View().RowsInView();
      // The range is passed on again in each round because the events just handled may have
      // changed the layout or the scrolling, and completeness is judged by the rows in view.
      window->Model().SetRowsInView(first, last);
      if (window->Model().InViewComplete()) return true;
      QTest::qWait(10);
    } while (!deadline.hasExpired());
    return false;
  }

  [[nodiscard]] ThumbnailModel::Look LookOf(int row) {
    return ThumbnailModel::Look(window->Model().index(row).data(ThumbnailModel::LookRole).toInt());
  }
  [[nodiscard]] QImage PictureOf(int row) {
    return window->Model().index(row).data(Qt::DecorationRole).value<QPixmap>().toImage();
  }
  // Lets each channel differ by at most 15 to allow for JPEG loss: a red of 200 matches 215 but
  // not 216.
  [[nodiscard]] static bool Near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 16 && std::abs(a.green() - b.green()) < 16 &&
           std::abs(a.blue() - b.blue()) < 16;
  }

  std::unique_ptr<PicturesWindow> window;
  QStringList changes;  // rows inserted and removed, and resets, in order
};

// A walk through the table and the grid it must leave. The setup runs before the window opens, so
// what it does is not in the expected changes.
struct FollowCase {
  const char* name;
  const char* setup;
  const char* steps;
  const char* elsewhere;  // SQL another client runs between setup and steps
  const char* grid;
  // Model signals joined by blanks, in order; empty when no row may come or go, as with plain
  // moves and edits.
  const char* changes;
};

// A new record takes the place of the current one. In ImportOfTwo the current r3 is row 2, so "a"
// goes in at row 2 and becomes current; "b" then goes in at row 2 as well and pushes "a" down.
// That gives "b* a r3" and two entries of insert:2. An insert that is cancelled or dropped
// untouched takes its row out again at the same index.
const FollowCase kFollowCases[] = {
    {"Next", "", "Next", "", "r1 r2* r3", ""},
    {"Last", "", "Last", "", "r1 r2 r3*", ""},
    {"MoveTo", "", "@3", "", "r1 r2 r3*", ""},
    {"InsertAtItsPlace", "Next", "Insert", "", "r1 _* r2 r3", "insert:1"},
    {"InsertCancelled", "Next", "Insert Cancel", "", "r1 r2* r3", "insert:1 remove:1"},
    {"InsertPosted", "Next", "Insert Name=new Post", "", "r1 new* r2 r3", "insert:1"},
    {"UntouchedInsertDroppedByAMove", "Next", "Insert Last", "", "r1 r2 r3*", "insert:1 remove:1"},
    {"Delete", "Next", "Delete", "", "r1 r3*", "remove:1"},
    {"DeleteLast", "Last", "Delete", "", "r1 r2*", "remove:2"},
    {"EditShowsUnpostedName", "Next", "Edit Name=x", "", "r1 x* r3", ""},
    {"EditPosted", "Next", "Edit Name=x Post", "", "r1 x* r3", ""},
    {"EditCancelled", "Next", "Edit Name=x Cancel", "", "r1 r2* r3", ""},
    {"RefreshShowsOthersValues", "Next", "Refresh",
     "UPDATE jpegpic SET PicName = 'renamed' WHERE PicName = 'r3'", "r1 r2* renamed", ""},
    {"RefreshShowsOthersRecords", "", "Refresh", "INSERT INTO jpegpic (PicName) VALUES ('r4')",
     "r1* r2 r3 r4", "insert:3"},
    {"ImportOfTwo", "Last", "Insert Name=a Post Insert Name=b Post", "", "r1 r2 b* a r3",
     "insert:2 insert:2"},
};

class PicturesFollow : public PicturesTest {};

TEST_P(PicturesFollow, TheTableWithoutStartingOver) {
  const FollowCase& c = kFollowCases[GetParam().row];
  AddRecords(3);
  table->Open();
  // The order matters: the setup goes before Show to keep it out of the log, and the SQL of the
  // other client goes after it, so that the open grid holds old values until the steps refresh
  // them.
  RunAll(*table, c.setup);
  Show();
  if (*c.elsewhere) Database().Execute(QString::fromUtf8(c.elsewhere));
  RunAll(*table, c.steps);
  EXPECT_EQ(Grid().toStdString(), c.grid);
  // Any reset would appear in this list and fail the case, even if the final grid were right.
  EXPECT_EQ(changes.join(QLatin1Char(' ')).toStdString(), c.changes);
  EXPECT_TRUE(Settled());
  EXPECT_TRUE(errors->messages.empty());
}

PIXHOLD_ON_EVERY_ENGINE(PicturesFollow, kFollowCases);

class PicturesWindowTest : public PicturesTest {};

TEST_P(PicturesWindowTest, ShowPicturesEmptyFramesAndBrokenMarksAtEachSize) {
  Database().AddRecord(QStringLiteral("red"), Plain(kRed));
  Database().AddRecord(QStringLiteral("none"), std::nullopt);
  // The length is given because the data starts with a zero byte; taken as a C string it would be
  // empty. Such a field must look empty, not broken.
  Database().AddRecord(QStringLiteral("zero first"), QByteArray("\0\xff\xd8", 3));
  Database().AddRecord(QStringLiteral("not a picture"), QByteArray("BM not a jpeg stream"));
  Database().AddRecord(QStringLiteral("wide"), Plain(kBlue, 300, 150));
  table->Open();
  Show();
  for (const int side : PicturesWindow::kSides) {
    // The same five records are checked at each size, so changing the side must bring new
    // thumbnails for the rows in view.
    window->SetSide(side);
    ASSERT_TRUE(Settled()) << side;
    EXPECT_EQ(LookOf(0), ThumbnailModel::Look::Picture);
    EXPECT_EQ(PictureOf(0).size(), QSize(side, side));
    EXPECT_TRUE(Near(PictureOf(0).pixelColor(side / 2, side / 2), kRed));
    EXPECT_EQ(LookOf(1), ThumbnailModel::Look::Empty);
    EXPECT_EQ(LookOf(2), ThumbnailModel::Look::Empty);
    EXPECT_EQ(LookOf(3), ThumbnailModel::Look::Broken);
    EXPECT_EQ(PictureOf(4).width(), side);
    // The picture is twice as wide as high. At side 75 the exact height is 37.5 while side / 2
    // gives 37, so one pixel of rounding is allowed.
    EXPECT_NEAR(PictureOf(4).height(), side / 2, 1) << "proportions kept";
  }
  EXPECT_TRUE(errors->messages.empty()) << "a broken picture is no error box";
}

TEST_P(PicturesWindowTest, ThumbnailsDroppedOutOfViewAreAskedForAgainWhenBack) {
  // Different pictures, so that more wait to be decoded than the decoder has threads.
  for (int i = 0; i < 80; ++i) {
    // The factor 3 keeps every channel in range: for the last record, i = 79, red is 237 and blue
    // is 13.
    Database().AddRecord(QStringLiteral("p%1").arg(i + 1), Plain(QColor(i * 3, 90, 250 - i * 3)));
  }
  table->Open();
  Show();
  ASSERT_TRUE(Settled());
  // Rows below the window, where nothing paints them: only the model's range asks for them.
  ThumbnailModel& model = window->Model();
  model.SetRowsInView(60, 79);
  QApplication::processEvents();  // read and queued
  model.SetRowsInView(0, 0);      // scrolled away before most were decoded
  // Asks for the same rows once more. If requests dropped by the step before were not made again,
  // the range would stay incomplete and the wait below would run to its deadline.
  model.SetRowsInView(60, 79);
  QDeadlineTimer deadline(20000);
  while (!model.InViewComplete() && !deadline.hasExpired()) QTest::qWait(10);
  EXPECT_TRUE(model.InViewComplete());
  // Row 69 lies inside the range asked for twice; its colour works out as (207, 90, 43).
  EXPECT_TRUE(Near(PictureOf(69).pixelColor(50, 50), QColor(69 * 3, 90, 250 - 69 * 3)));
}

TEST_P(PicturesWindowTest, TheEditedRecordShowsItsUnpostedPicture) {
  Database().AddRecord(QStringLiteral("red"), Plain(kRed));
  table->Open();
  Show();
  ASSERT_TRUE(Settled());
  table->Edit();
  // The new picture is only in the edited record and is not posted, so blue can come only from the
  // table itself. Cancel then has to bring back the stored red.
  table->FieldByName(kPictureFieldName).SetAsBytes(Plain(kBlue));
  ASSERT_TRUE(Settled());
  EXPECT_TRUE(Near(PictureOf(0).pixelColor(50, 50), kBlue));
  table->Cancel();
  ASSERT_TRUE(Settled());
  EXPECT_TRUE(Near(PictureOf(0).pixelColor(50, 50), kRed));
}

// While a record is stored on the table's worker (see TADOQuery::Wait), the table reads no
// picture from the database: the thumbnails wanted meanwhile wait for the end of the post
// instead of showing as broken. Pictures the table holds itself (read from PostgreSQL) show.
TEST_P(PicturesWindowTest, ThumbnailsWantedWhileARecordIsStoredWaitForIt) {
  Database().AddRecord(QStringLiteral("red"), Plain(kRed));
  Database().AddRecord(QStringLiteral("blue"), Plain(kBlue));
  table->Open();
  RunAll(*table, "Edit Name=renamed");
  // Runs from within Post, while the record is being stored. The window is first opened here, so
  // its thumbnails are wanted at the very time when the table may not read them.
  table->Wait = [this](TableWait& /*wait*/) {
    Show();
    // Gives a wrong look time to appear; checked at once, a thumbnail might still be loading for
    // other reasons.
    QTest::qWait(150);
    // With PostgreSQL the picture may already be decoded or still on its way, so just the broken
    // look is ruled out. On the other engines it has to be still waiting. Row 1 is checked because
    // row 0 is the record being stored.
    if (Database().Engine() == TestEngine::PostgreSQL) {
      EXPECT_NE(LookOf(1), ThumbnailModel::Look::Broken);
    } else {
      EXPECT_EQ(LookOf(1), ThumbnailModel::Look::Loading);
    }
  };
  table->Post();
  // No refresh is asked for here: the end of the post alone must set the waiting thumbnails going.
  ASSERT_TRUE(Settled());
  EXPECT_EQ(LookOf(1), ThumbnailModel::Look::Picture);
  EXPECT_TRUE(Near(PictureOf(1).pixelColor(50, 50), kBlue));
  EXPECT_TRUE(errors->messages.empty());
}

TEST_P(PicturesWindowTest, KeysMoveTheFocusEnterAndClicksTheRecord) {
  AddRecords(30);
  table->Open();
  Show();
  ThumbnailView& view = window->View();
  ASSERT_EQ(view.currentIndex().row(), 0);
  QTest::keyClick(&view, Qt::Key_Right);
  QTest::keyClick(&view, Qt::Key_Right);
  EXPECT_EQ(view.currentIndex().row(), 2);
  EXPECT_EQ(CurrentName(), QStringLiteral("r1")) << "the focus alone moves no record";
  // The arrow keys are done with, so the single scroll expected below belongs to the Return key.
  recorder->events.clear();
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_EQ(CurrentName(), QStringLiteral("r3"));
  EXPECT_EQ(recorder->Take(), QStringLiteral("dataset scroll"));
  QTest::keyClick(&view, Qt::Key_End);
  EXPECT_EQ(view.currentIndex().row(), 29);
  QTest::keyClick(&view, Qt::Key_Home);
  EXPECT_EQ(view.currentIndex().row(), 0);

  // Home has brought the first rows back into view, so the fifth cell can be clicked. visualRect
  // is in viewport coordinates, and an item view takes its clicks on the viewport.
  const QRect fifth = view.visualRect(window->Model().index(4));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, fifth.center());
  EXPECT_EQ(CurrentName(), QStringLiteral("r5"));

  // The side starts at 100 and goes to 150, where a further plus changes nothing. Two steps down
  // then lead through 100 to 75.
  EXPECT_EQ(window->Side(), 100);
  QTest::keyClick(&view, Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(window->Side(), 150);
  QTest::keyClick(&view, Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(window->Side(), 150);
  QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(window->Side(), 75);
}

TEST_P(PicturesWindowTest, KeepsTheCurrentRecordInViewWhateverMovesIt) {
  AddRecords(300);
  table->Open();
  Show();
  // Moves the table directly and not through the window, so the view has to follow the record by
  // itself.
  table->Last();
  QApplication::processEvents();
  ThumbnailView& view = window->View();
  EXPECT_EQ(view.currentIndex().row(), 299);
  // It is enough that part of the cell shows.
  EXPECT_TRUE(view.viewport()->rect().intersects(view.visualRect(view.currentIndex())));
  const auto [first, last] = view.RowsInView();
  EXPECT_LE(first, 299);
  EXPECT_EQ(last, 299);
}

TEST_P(PicturesWindowTest, AFailingAutomaticPostReachesTheErrorBoxAndNothingMoves) {
  AddRecords(3);
  table->Open();
  RunAll(*table, "Edit Name=x");
  // The row is deleted before the window opens, but the table still holds the record in edit, so
  // the grid shows it as "x".
  DeleteCurrentRowElsewhere();
  Show();
  ThumbnailView& view = window->View();
  view.setCurrentIndex(window->Model().index(2));
  // Going to the focused record makes the table post its edit first. That post fails, so the move
  // must not happen: the table stays in edit and the mark stays on the first cell.
  QTest::keyClick(&view, Qt::Key_Return);
  ASSERT_EQ(errors->messages.size(), 1u);
  EXPECT_EQ(errors->messages[0], StorageMessages::kRowChanged);
  EXPECT_EQ(table->State(), DataSetState::dsEdit);
  EXPECT_EQ(Grid(), QStringLiteral("x* r2 r3"));
}

// Pixels of the text colour on the column just inside a cell's left edge, where only the
// focus mark is drawn.
int FocusMarkPixels(const QImage& shot, const QRect& cell, const QColor& mark) {
  int count = 0;
  // QRect counts its bottom row as inside, hence the "<=". Three columns are looked at in each
  // row, from left + 1 to left + 3.
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = cell.left() + 1; x <= cell.left() + 3; ++x) {
      count += shot.pixelColor(x, y) == mark ? 1 : 0;
    }
  }
  return count;
}

TEST_P(PicturesWindowTest, TheCurrentRecordIsSelectedAndTheFocusMarkedApart) {
  AddRecords(5);
  table->Open();
  Show();
  ThumbnailView& view = window->View();
  const auto selectedRows = [&] {
    QList<int> rows;
    for (const QModelIndex& index : view.selectionModel()->selectedIndexes()) rows << index.row();
    return rows;
  };
  EXPECT_EQ(selectedRows(), QList<int>{0});
  QTest::keyClick(&view, Qt::Key_Right);
  QTest::keyClick(&view, Qt::Key_Right);
  EXPECT_EQ(selectedRows(), QList<int>{0}) << "the focus moves, the selection stays";
  // The shot covers the viewport, so the rectangles from visualRect can be used on it as they are.
  const QImage shot = view.viewport()->grab().toImage();
  const QColor text = view.palette().color(QPalette::Text);
  const QRect current = view.visualRect(window->Model().index(0));
  const QRect focused = view.visualRect(window->Model().index(2));
  const QRect neither = view.visualRect(window->Model().index(1));
  // Close to the cell's corner the background shows, which tells the selection apart from the
  // picture and the name.
  EXPECT_EQ(shot.pixelColor(current.left() + 2, current.bottom() - 2),
            view.palette().color(QPalette::Highlight));
  EXPECT_GT(FocusMarkPixels(shot, focused, text), 10);
  // The cell between the two is the control: it has neither the selection nor the focus, so a
  // match here would mean that the columns contain something besides the mark.
  EXPECT_EQ(FocusMarkPixels(shot, neither, text), 0);
  // Enter makes the focused record current, so the selection catches up with the focus. A move
  // made by the table itself has to carry the selection along too.
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_EQ(selectedRows(), QList<int>{2});
  table->Last();
  EXPECT_EQ(selectedRows(), QList<int>{4});
}

TEST_P(PicturesWindowTest, ThumbnailsAreNamedWithTheirPlaces) {
  Database().AddRecord(QStringLiteral("Harbour"), std::nullopt);
  Database().AddRecord(QStringLiteral("Orchard"), std::nullopt);
  // A name of blanks counts as none, so the accessible name falls back to the record number.
  Database().AddRecord(QStringLiteral(" "), std::nullopt);
  table->Open();
  Show();
  // Qt keeps the interface it returns, so the test does not delete it.
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(&window->View());
  ASSERT_NE(grid, nullptr);
  QStringList names;
  for (int i = 0; i < grid->childCount(); ++i)
    names.push_back(grid->child(i)->text(QAccessible::Name));
  EXPECT_EQ(
      names.join(QLatin1Char('|')),
      QStringLiteral("Harbour, record 1 of 3|Orchard, record 2 of 3|Record 3, record 3 of 3"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Pictures"));
  EXPECT_EQ(grid->text(QAccessible::Name), QStringLiteral("Thumbnails"));
}

TEST_P(PicturesWindowTest, ClosingChangesNothingInTheTable) {
  AddRecords(3);
  table->Open();
  // Leaves an edit pending, since closing could otherwise post or cancel it without the test
  // noticing. Neither may happen: no event, still in edit, and the unposted name still there.
  RunAll(*table, "Next Edit Name=x");
  Show();
  recorder->events.clear();
  window->close();
  EXPECT_EQ(recorder->Take(), QString());
  EXPECT_EQ(table->State(), DataSetState::dsEdit);
  EXPECT_EQ(CurrentName(), QStringLiteral("x"));
}

PIXHOLD_ON_EVERY_ENGINE(PicturesWindowTest);

}  // namespace
