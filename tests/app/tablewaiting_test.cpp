// The main window while the table's worker waits for the database: a Post held by another
// program's lock leaves the window painting, a box says after a second what is waited for and
// for how long, input to the window is held back, and the change is stored once the lock goes;
// on every engine.
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "controls/dbedit.h"
#include "controls/waitingbox.h"
#include "heldlock.h"
#include "picture/picturerecord.h"
#include "picturewindowtest.h"

namespace {

// Counts the paints a widget gets.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  int paints = 0;

  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

QStringList TextsOf(const QWidget* box) {
  QStringList texts;
  if (box != nullptr) {
    for (const QLabel* label : box->findChildren<QLabel*>()) texts.push_back(label->text());
  }
  return texts;
}

class WindowWaitingForALock : public PictureWindowTest {};

TEST_P(WindowWaitingForALock, PaintsWithTheBoxShownAndInputHeldThenStores) {
  Database().AddRecord(QStringLiteral("r1"), std::nullopt);
  Database().AddRecord(QStringLiteral("r2"), std::nullopt);
  Show();
  Table().Edit();
  Table().FieldByName(kNameFieldName).SetAsString(QStringLiteral("mine"));
  HeldLock lock(QStringLiteral("UPDATE jpegpic SET PicName = PicName WHERE PicName = 'r1'"));

  PaintCounter counter(*form->DBEdit1);
  QTimer repaint;
  repaint.callOnTimeout([&] { form->DBEdit1->update(); });
  repaint.start(20);
  // Looked at once the box should show, then the lock goes.
  const int kLookMs = WaitingBox::kDelayMs + 300;
  QStringList boxTexts;
  int paintsWhileWaiting = 0;
  QString nameWhileWaiting;
  QTimer::singleShot(kLookMs, [&] {
    boxTexts = TextsOf(qobject_cast<WaitingBox*>(QApplication::activeModalWidget()));
    paintsWhileWaiting = counter.paints;
    // A key typed into the window and a click on it, as the window system brings them.
    QTest::keyClick(form->windowHandle(), Qt::Key_X);
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {},
                      form->DBEdit1->mapTo(form.get(), form->DBEdit1->rect().center()));
    QApplication::processEvents();
    nameWhileWaiting = form->DBEdit1->text();
    lock.Release();
  });
  Table().Post();
  repaint.stop();

  EXPECT_TRUE(boxTexts.contains(QStringLiteral("Storing the record…")))
      << boxTexts.join(u'|').toStdString();
  EXPECT_TRUE(boxTexts.contains(WaitingBox::SecondsText(1))) << boxTexts.join(u'|').toStdString();
  EXPECT_GE(paintsWhileWaiting, kLookMs / 20 / 2) << "the window painted all along";
  EXPECT_EQ(nameWhileWaiting, QStringLiteral("mine"));
  QApplication::processEvents();
  EXPECT_EQ(form->DBEdit1->text(), QStringLiteral("mine")) << "the key never reached the window";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the box closed by itself";
  EXPECT_EQ(Table().State(), DataSetState::dsBrowse);
  const auto rows = StoredRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].first, QStringLiteral("mine"));
  EXPECT_TRUE(errors->messages.empty());
}

PIXHOLD_ON_EVERY_ENGINE(WindowWaitingForALock);

// A wait shorter than a second shows no box.
TEST_P(WindowWaitingForALock, AShortWaitShowsNoBox) {
  Database().AddRecord(QStringLiteral("r1"), std::nullopt);
  Show();
  bool boxSeen = false;
  QTimer probe;
  probe.callOnTimeout([&] { boxSeen |= QApplication::activeModalWidget() != nullptr; });
  probe.start(10);
  Table().Edit();
  Table().FieldByName(kNameFieldName).SetAsString(QStringLiteral("mine"));
  Table().Post();
  Table().Refresh();
  EXPECT_FALSE(boxSeen);
  EXPECT_EQ(StoredRows().at(0).first, QStringLiteral("mine"));
}

// At start-up the table opens before the main window shows: a slow open shows the box alone,
// and the window comes up once the table is open. PostgreSQL's table lock holds back reads.
struct StartUpCase {
  const char* name;
};
const StartUpCase kStartUpCases[] = {{"TableLockedByAnotherProgram"}};

class StartUpWaitingForTheTable : public PictureWindowTest {};

TEST_P(StartUpWaitingForTheTable, ShowsTheBoxAloneBeforeTheWindow) {
  Database().AddRecord(QStringLiteral("r1"), std::nullopt);
  HeldLock lock(QStringLiteral("LOCK TABLE jpegpic IN ACCESS EXCLUSIVE MODE"));
  QStringList boxTexts;
  bool windowShown = true;
  QTimer::singleShot(WaitingBox::kDelayMs + 300, [&] {
    boxTexts = TextsOf(qobject_cast<WaitingBox*>(QApplication::activeModalWidget()));
    windowShown = form->windowHandle() != nullptr && form->windowHandle()->isVisible();
    lock.Release();
  });
  Show();
  EXPECT_TRUE(boxTexts.contains(QStringLiteral("Opening the table…")))
      << boxTexts.join(u'|').toStdString();
  EXPECT_FALSE(windowShown) << "the box showed alone";
  EXPECT_TRUE(Table().Active());
  EXPECT_EQ(form->DBEdit1->text(), QStringLiteral("r1"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(errors->messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, StartUpWaitingForTheTable,
                         ::testing::ValuesIn(OnEveryEngine(kStartUpCases,
                                                           [](TestEngine engine, const auto&) {
                                                             return engine ==
                                                                    TestEngine::PostgreSQL;
                                                           })),
                         EngineRowName);

}  // namespace
