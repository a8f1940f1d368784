/*
 * Builds the main window and checks its layout, keyboard handling, scroll bars and the opening of
 * its table. Most tests use a fixture whose ODBC configuration offers no data source, so showing
 * the window fails in a known way and a replaced exception sink counts it. One test uses a real
 * SQLite database to cover the successful opening. Table-driven cases add their parameter to the
 * same fixture.
 */
#include "app/form1.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "describedwindow.h"
#include "qtprinters.h"

#include <memory>

#include "app/windowfont.h"
#include "base/exceptionsink.h"
#include "controls/bitbtn.h"
#include "controls/dbedit.h"
#include "controls/dbnavigator.h"
#include "dataset/adoquery.h"
#include "picturearea/image.h"
#include "testdatabase.h"

namespace {

// The window on an ODBC configuration without any data source: showing it fails to open the
// table, which the sink notes instead of a box.
class Form1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(config_.isValid());
    previousOdbcIni_ = qgetenv("ODBCINI");
    // Set before the form exists, so that no connection attempt can see the user's own data
    // sources.
    qputenv("ODBCINI", config_.filePath("odbc.ini").toLocal8Bit());
    previous_ = SetExceptionSink([this](std::exception_ptr) { ++reported_; });
    form_ = std::make_unique<TForm1>();
  }
  void TearDown() override {
    // The form goes first, while the counting sink is still installed; that sink captures this
    // fixture and must not outlive it.
    form_.reset();
    SetExceptionSink(std::move(previous_));
    qputenv("ODBCINI", previousOdbcIni_);
  }

  void ShowActive() {
    form_->show();
    QApplication::setActiveWindow(form_.get());
    // A failed ASSERT leaves just this helper, so the calling test carries on after it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    QApplication::processEvents();  // the window has been fitted to its frame
  }

  // A control's place in the client area of the window.
  QRect PlaceOf(QWidget* control) const {
    // Maps through all parents, because a control inside the scroll area has a pos() relative to
    // its own parent and not to the window.
    return QRect(control->mapTo(form_.get(), QPoint(0, 0)), control->size());
  }

  QTemporaryDir config_;
  QByteArray previousOdbcIni_;
  ExceptionSink previous_;
  int reported_ = 0;
  std::unique_ptr<TForm1> form_;
};

TEST_F(Form1Test, DescriptionSetsCaptionPlaceSizeAndFont) {
  EXPECT_EQ(Form1, form_.get());
  EXPECT_EQ(form_->windowTitle(), "Pixhold Demo");
  // For a top-level window pos() includes the frame while size() leaves it out.
  EXPECT_EQ(form_->pos(), DescribedWindow::kFramed.topLeft());
  EXPECT_EQ(form_->size(), DescribedWindow::kUnframedClient);
  EXPECT_EQ(WindowFont::TextHeight(form_->font()), 13);
  EXPECT_EQ(form_->LayoutScale(), 1.0);
  EXPECT_EQ(form_->Label1->text(), "Name :");
  EXPECT_EQ(form_->BitBtn1->text(), QString::fromUtf8("載入相片"));
  EXPECT_EQ(form_->BitBtn1->NumGlyphs(), 2);
  // Every glyph of the caption comes from an installed font.
  const QFontMetrics metrics(form_->BitBtn1->font());
  // Going by QChar is enough here, as each of these four characters fits in one UTF-16 unit.
  for (QChar c : form_->BitBtn1->text())
    EXPECT_TRUE(metrics.inFontUcs4(c.unicode())) << int(c.unicode());
  EXPECT_FALSE(form_->ADOTAble1->Active());
}

// Form1Test already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class Form1PlaceTest : public Form1Test,
                       public ::testing::WithParamInterface<DescribedWindow::Place> {};

TEST_P(Form1PlaceTest, ControlSitsAtItsPlaceAndStaysThereWhenTheWindowGrows) {
  auto* control = form_->findChild<QWidget*>(GetParam().name);
  ASSERT_NE(control, nullptr);
  QRect expected = GetParam().place;
  // A width of 0 in the table marks a control whose size follows its text; the expected width is
  // then measured in the control's own font, which varies with the installed fonts.
  if (expected.width() == 0) {  // sized to its text
    expected.setSize(QSize(control->fontMetrics().horizontalAdvance(form_->Label1->text()), 13));
  }
  ShowActive();
  EXPECT_EQ(PlaceOf(control), expected);
  // Growing the window must move nothing, so the same rectangle is expected again.
  form_->resize(900, 700);
  QApplication::processEvents();
  EXPECT_EQ(PlaceOf(control), expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, Form1PlaceTest, ::testing::ValuesIn(DescribedWindow::kPlaces),
                         RowName());

TEST_F(Form1Test, ShowingOpensTheTableOnceAndReportsItsFailure) {
  ShowActive();
  EXPECT_EQ(reported_, 1);  // no "mysql_test" in this configuration
  // Restoring a minimised window must not try the table again, so the count stays at 1.
  form_->showMinimized();
  form_->showNormal();
  QApplication::processEvents();
  EXPECT_EQ(reported_, 1);
}

// The inner block destroys the form before the sink is put back, since the sink refers to the
// local counter.
TEST(Form1OnDatabase, ShowingOpensThePictureTable) {
  TestDatabase database(TestEngine::SQLite);
  database.CreatePictureTable();
  int reported = 0;
  ExceptionSink previous = SetExceptionSink([&](std::exception_ptr) { ++reported; });
  {
    TForm1 form;
    EXPECT_FALSE(form.ADOTAble1->Active());  // made closed
    form.show();
    EXPECT_TRUE(form.ADOTAble1->Active());
  }
  SetExceptionSink(std::move(previous));
  EXPECT_EQ(reported, 0);
}

TEST_F(Form1Test, FocusStartsInTheNameBoxAndTabSkipsTheNavigator) {
  ShowActive();
  EXPECT_EQ(QApplication::focusWidget(), form_->DBEdit1);
  // Two steps forward and two back: with two stops in the chain, each direction alternates between
  // the edit box and the button, and the navigator is never reached.
  const std::vector<std::pair<bool, QWidget*>> steps = {{false, form_->BitBtn1},
                                                        {false, form_->DBEdit1},
                                                        {true, form_->BitBtn1},
                                                        {true, form_->DBEdit1}};
  for (const auto& [backward, expected] : steps) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                    backward ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_EQ(QApplication::focusWidget(), expected) << (backward ? "Shift+Tab" : "Tab");
  }
}

struct ArrowCase {
  const char* name;
  Qt::Key key;
  const char* focused;
};

void PrintTo(const ArrowCase& row, std::ostream* out) { *out << row.name; }

class Form1ArrowTest : public Form1Test, public ::testing::WithParamInterface<ArrowCase> {};

// Arrows, unlike Tab, do reach the navigator: Right and Down go on to it, while Left and Up go
// back to the edit box.
TEST_P(Form1ArrowTest, ArrowOnTheLoadButtonMovesAlongTheTabOrder) {
  ShowActive();
  form_->BitBtn1->setFocus();
  QTest::keyClick(form_->BitBtn1, GetParam().key);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), GetParam().focused);
}

const ArrowCase kForm1ArrowRows[] = {
    {"Right", Qt::Key_Right, "DBNavigator1"},
    {"Down", Qt::Key_Down, "DBNavigator1"},
    {"Left", Qt::Key_Left, "DBEdit1"},
    {"Up", Qt::Key_Up, "DBEdit1"},
};

INSTANTIATE_TEST_SUITE_P(Rows, Form1ArrowTest, ::testing::ValuesIn(kForm1ArrowRows), RowName());

struct ScrollCase {
  const char* name;
  QSize client;
  bool horizontal;
  bool vertical;
};

void PrintTo(const ScrollCase& row, std::ostream* out) { *out << row.name; }

class Form1ScrollTest : public Form1Test, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(Form1ScrollTest, ScrollBarsShowWhileTheClientAreaIsBelowTheControls) {
  ShowActive();
  form_->resize(GetParam().client);
  // The layout reacts to the new size through events, so the bars are read after these have run.
  QApplication::processEvents();
  auto* area = form_->findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->horizontalScrollBar()->isVisible(), GetParam().horizontal);
  EXPECT_EQ(area->verticalScrollBar()->isVisible(), GetParam().vertical);
}

// The limit is a client area of 380 by 433. The one-pixel rows keep the other dimension generous:
// at 379 by 460 there are 27 spare pixels of height, so the horizontal bar does not take space the
// controls need and bring up the vertical one.
const ScrollCase kForm1ScrollRows[] = {
    {"DescribedSize", DescribedWindow::kUnframedClient, false, false},
    {"JustLargeEnough", QSize(380, 433), false, false},
    {"OnePixelNarrow", QSize(379, 460), true, false},
    {"OnePixelLow", QSize(470, 432), false, true},
    {"Small", QSize(200, 200), true, true},
};

INSTANTIATE_TEST_SUITE_P(Rows, Form1ScrollTest, ::testing::ValuesIn(kForm1ScrollRows), RowName());

}  // namespace
