/*
 * Works a navigator bar by mouse, by held button and by keyboard, and checks which record the
 * table ends on, how many scrolls it reported, what is stored and which buttons are enabled. Held
 * buttons are tested without waiting: FireRepeat delivers the repeat timer's event by hand, so
 * each step happens exactly where the test puts it. Questions about deleting are answered by
 * AnswerNextConfirmation, which has to be set up before the click that asks. The read-only tests
 * open the same window on a database that cannot be written and compare one string describing
 * everything seen.
 */
#include "controls/dbnavigator.h"

#include <QFile>
#include <QTest>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "controlswindow.h"
#include "dataset/field.h"
#include "qtprinters.h"
#include "teststandbypair.h"
#include "unprivilegedchild.h"

namespace {

using enum NavigatorButtonKind;

const QStringList kThreeNames = {QStringLiteral("Harbour"), QStringLiteral("Orchard"),
                                 QStringLiteral("Lantern")};

// Reads the widgets themselves and puts each at the bit of its enum value, so the set can be
// compared directly with the one EnabledNavigatorButtons computes.
NavigatorButtonSet EnabledButtons(const ControlsWindow& controls) {
  NavigatorButtonSet enabled;
  for (NavigatorButtonKind button : kNavigatorButtonKinds) {
    enabled.set(static_cast<std::size_t>(button), controls.Button(button).isEnabled());
  }
  return enabled;
}

// Fires the repeat timer of a held button once, as its time running out would.
void FireRepeat(NavigatorButton& button) {
  auto* timer = button.findChild<QTimer*>();
  ASSERT_NE(timer, nullptr);
  // A stopped timer could not run out, so firing it would test something that cannot happen. A
  // failed assertion here leaves this helper alone; the calling test goes on.
  ASSERT_TRUE(timer->isActive());
  // QTimer compares the event's id with its own and emits its timeout on a match, so the timer's
  // real id is needed.
  QTimerEvent event(timer->timerId());
  QCoreApplication::sendEvent(timer, &event);
}

struct ScrollRow {
  std::string name;
  // How many of kThreeNames are stored, taken from the front: 1 gives "Harbour" alone and 0 an
  // empty table.
  int records;
  std::vector<NavigatorButtonKind> before;  // clicked first, not counted
  NavigatorButtonKind clicked;
  int scrolls;
  QString current;  // the current name afterwards
  int storedRecords;
};

void PrintTo(const ScrollRow& row, std::ostream* out) { *out << row.name; }

class ScrollsPerButton : public ::testing::TestWithParam<ScrollRow> {};

TEST_P(ScrollsPerButton, SendsAfterScrollAsTheTableRulesSay) {
  const ScrollRow& row = GetParam();
  ControlsWindow controls(kThreeNames.mid(0, row.records));
  controls.Open();
  for (NavigatorButtonKind button : row.before) controls.Click(button);
  // Drops the scrolls of the preparing clicks, so the expected number belongs to the clicked
  // button alone.
  controls.scrolls = 0;
  // Set up in every row because Delete may open a question that has to be answered while Click()
  // is still running; rows that ask nothing leave it unused.
  const auto seen = AnswerNextConfirmation(ConfirmAnswer::Ok);
  controls.Click(row.clicked);
  EXPECT_EQ(controls.scrolls, row.scrolls);
  EXPECT_EQ(controls.CurrentName(), row.current);
  EXPECT_EQ(controls.StoredNames().size(), row.storedRecords);
  EXPECT_TRUE(controls.errors.isEmpty()) << controls.errors.join(u'\n').toStdString();
}

// Two rows need care. On a single record Next has nowhere to go but still reports one scroll.
// After an untouched Insert, Next reports two: one for dropping the blank record, which returns to
// "Harbour", and one for the move to "Orchard".
const ScrollRow kScrollsPerButtonRows[] = {
    {"first", 3, {nbLast}, nbFirst, 1, "Harbour", 3},
    {"prior_at_start_is_disabled", 3, {}, nbPrior, 0, "Harbour", 3},
    {"prior", 3, {nbLast}, nbPrior, 1, "Orchard", 3},
    {"next", 3, {}, nbNext, 1, "Orchard", 3},
    {"next_on_single_record_stays", 1, {}, nbNext, 1, "Harbour", 1},
    {"last", 3, {}, nbLast, 1, "Lantern", 3},
    {"insert", 3, {}, nbInsert, 1, "", 3},
    {"next_drops_untouched_insert", 3, {nbInsert}, nbNext, 2, "Orchard", 3},
    {"edit_existing", 3, {}, nbEdit, 0, "Harbour", 3},
    {"edit_empty_table_inserts", 0, {}, nbEdit, 1, "", 0},
    {"post", 3, {nbEdit}, nbPost, 0, "Harbour", 3},
    {"cancel_edit", 3, {nbEdit}, nbCancel, 0, "Harbour", 3},
    {"cancel_insert", 3, {nbNext, nbInsert}, nbCancel, 1, "Orchard", 3},
    {"delete", 3, {}, nbDelete, 1, "Orchard", 2},
    {"delete_last_record", 3, {nbLast}, nbDelete, 1, "Orchard", 2},
    {"delete_while_inserting_cancels", 3, {nbInsert}, nbDelete, 1, "Harbour", 3},
    {"refresh", 3, {nbNext}, nbRefresh, 0, "Orchard", 3},
};

INSTANTIATE_TEST_SUITE_P(Rows, ScrollsPerButton, ::testing::ValuesIn(kScrollsPerButtonRows),
                         RowName());

TEST(DBNavigator, ButtonsFollowTheTable) {
  ControlsWindow controls({QStringLiteral("Harbour")});
  EXPECT_EQ(EnabledButtons(controls), NavigatorButtonSet()) << "closed";
  controls.Open();
  EXPECT_EQ(EnabledButtons(controls),
            EnabledNavigatorButtons(true, DataSetState::dsBrowse, true, false, true));
  // With a single record Next finds nothing further: the table stays on it but is now at its end
  // instead of its beginning, which swaps the third and fourth arguments below.
  controls.Click(nbNext);
  EXPECT_EQ(EnabledButtons(controls),
            EnabledNavigatorButtons(true, DataSetState::dsBrowse, false, true, true));
  controls.Click(nbEdit);
  EXPECT_EQ(EnabledButtons(controls),
            EnabledNavigatorButtons(true, DataSetState::dsEdit, false, true, true));
  controls.table.Close();
  EXPECT_EQ(EnabledButtons(controls), NavigatorButtonSet()) << "closed again";
}

TEST(DBNavigator, FailedOpenLeavesBarAndBoxDisabled) {
  ControlsWindow controls(kThreeNames);
  // The name stands for no data source, so the failure comes from connecting, before there is any
  // record to show.
  controls.table.SetConnectionString(
      "Provider=MSDASQL.1;Persist Security Info=False;Data Source=no_such_source");
  EXPECT_ANY_THROW(controls.table.Open());
  EXPECT_EQ(EnabledButtons(controls), NavigatorButtonSet());
  EXPECT_EQ(controls.edit->text(), "");
  EXPECT_TRUE(controls.edit->isReadOnly());
  QTest::keyClicks(controls.edit, "x");
  EXPECT_EQ(controls.edit->text(), "");
  // The exception goes to the caller of Open(); the window's message list must not report it a
  // second time.
  EXPECT_TRUE(controls.errors.isEmpty());
}

// Opens the table and types into the name box: the buttons enabled, the box's text and the
// messages shown.
QString OpenAndType(ControlsWindow& controls) {
  controls.Open();
  // Taken before typing, so a change that typing might cause cannot alter the set.
  const NavigatorButtonSet enabled = EnabledButtons(controls);
  QTest::keyClicks(controls.edit, "x");
  // One string holds the whole outcome, so it can be the result of RunAsNobody and be compared in
  // one step. With no messages it ends in a space.
  return QStringLiteral("%1 %2 %3")
      .arg(QString::fromStdString(enabled.to_string()), controls.edit->text(),
           controls.errors.join(u'/'));
}

// What OpenAndType sees on a read-only table whose first record is Harbour: only the moves.
QString OnlyTheMoves() {
  // The trailing space is part of the expected value: it stands before the empty list of messages.
  return QStringLiteral("%1 Harbour ")
      .arg(QString::fromStdString(
          EnabledNavigatorButtons(true, DataSetState::dsBrowse, true, false, false).to_string()));
}

// A SQLite database in a folder the user cannot write opens read-only: only the moves are
// enabled, and typing into the name box changes nothing. The window runs as the user nobody
// (the tests run as root, whom permissions do not stop).
TEST(DBNavigator, ReadOnlyDatabaseEnablesOnlyTheMoves) {
  ControlsWindow controls(kThreeNames);
  controls.database.Disconnect();
  const QByteArray folder = QFile::encodeName(TestDatabase::Folder());
  ASSERT_TRUE(GiveToChild(TestDatabase::OdbcIniPath()));
  // Mode 0555 leaves reading and entering the folder to everyone and writing to nobody.
  ASSERT_EQ(chmod(folder.constData(), 0555), 0);
  const QString seen = RunAsNobody([&] { return OpenAndType(controls); });
  // Write permission returns before the result is compared, so the folder is usable again whatever
  // the comparison says.
  ASSERT_EQ(chmod(folder.constData(), 0700), 0);
  EXPECT_EQ(seen, OnlyTheMoves());
}

// A PostgreSQL standby named alone opens read-only the same way, and the database keeps its
// records as they were.
class DBNavigatorOnServer : public ::testing::TestWithParam<const char*> {};

TEST_P(DBNavigatorOnServer, StandbyAloneEnablesOnlyTheMoves) {
  if (!TestStandbyPair::Unavailable().isEmpty()) {
    GTEST_SKIP() << TestStandbyPair::Unavailable().toStdString();
  }
  // Declared before the window, so the servers outlive the window that uses them.
  TestStandbyPair pair;
  ControlsWindow controls(kThreeNames, ControlsWindow::kProjectSchema, TestEngine::PostgreSQL);
  // The records are made when the window is built. The standby has to receive them before the
  // table is pointed at it, or the table could open without them.
  pair.CatchUp();
  controls.table.SetConnectionString(
      QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=%1")
          .arg(TestDatabase::NodeDataSource(pair.Standby())));
  EXPECT_EQ(OpenAndType(controls), OnlyTheMoves());
  EXPECT_EQ(controls.StoredNames(), kThreeNames);
}

// The parameter serves as the test's name; the body does not read it.
INSTANTIATE_TEST_SUITE_P(PgCluster, DBNavigatorOnServer, ::testing::Values("StandbyAlone"),
                         [](const auto& info) { return std::string(info.param); });

TEST(DBNavigator, ButtonsAreNamedByTheirHintsAndShowNoTooltips) {
  ControlsWindow controls;
  const QStringList expected = {"First record",  "Prior record",  "Next record", "Last record",
                                "Insert record", "Delete record", "Edit record", "Post edit",
                                "Cancel edit",   "Refresh data"};
  QStringList names;
  for (int i = 0; i < kNavigatorButtonCount; ++i) {
    // Looks at the middle of each 24-pixel cell: button 3 is sought at x = 84, inside its span of
    // 72 to 95. The position decides the order, so a swapped pair shows up in the names.
    QWidget* child = controls.navigator->childAt(i * 24 + 12, 12);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->geometry(), QRect(i * 24, 0, 24, 25));
    EXPECT_TRUE(child->toolTip().isEmpty());
    // The buttons take no focus themselves; the bar holds it and keeps track of the focused
    // button.
    EXPECT_EQ(child->focusPolicy(), Qt::NoFocus);
    names << child->accessibleName();
  }
  EXPECT_EQ(names, expected);
}

TEST(DBNavigator, ClickWhileClosedDoesNothing) {
  ControlsWindow controls(kThreeNames);
  // Calls the handler directly, because a closed table disables the buttons and a mouse click
  // would not get this far.
  controls.navigator->BtnClick(nbNext);
  controls.navigator->BtnClick(nbInsert);
  EXPECT_FALSE(controls.table.Active());
  EXPECT_TRUE(controls.errors.isEmpty());
}

struct ConfirmRow {
  std::string name;
  ConfirmAnswer answer;
  int storedRecords;
};

void PrintTo(const ConfirmRow& row, std::ostream* out) { *out << row.name; }

class DeleteConfirmation : public ::testing::TestWithParam<ConfirmRow> {};

// The dialog opens and is answered inside Click(), so its details can be read from seen
// afterwards. They mean something only if it was shown, hence the assertion ahead of them.
TEST_P(DeleteConfirmation, OnlyOkDeletes) {
  ControlsWindow controls(kThreeNames);
  controls.Open();
  const auto seen = AnswerNextConfirmation(GetParam().answer);
  controls.Click(nbDelete);
  ASSERT_TRUE(seen->shown);
  EXPECT_EQ(seen->title, "Confirm");
  EXPECT_EQ(seen->text, "Delete record?");
  EXPECT_EQ(seen->icon, QMessageBox::Question);
  EXPECT_EQ(seen->buttons, QStringList({"OK", "Cancel"}));
  EXPECT_EQ(seen->defaultButton, "OK");
  EXPECT_EQ(seen->escapeButton, "Cancel");
  EXPECT_EQ(controls.StoredNames().size(), GetParam().storedRecords);
  EXPECT_EQ(controls.table.State(), DataSetState::dsBrowse);
}

// Three ways of declining, the button, Escape and closing the dialog, must all leave the 3
// records; OK leaves 2.
const ConfirmRow kDeleteConfirmationRows[] = {
    {"ok", ConfirmAnswer::Ok, 2},
    {"cancel", ConfirmAnswer::Cancel, 3},
    {"escape", ConfirmAnswer::Escape, 3},
    {"closed", ConfirmAnswer::Close, 3},
};

INSTANTIATE_TEST_SUITE_P(Rows, DeleteConfirmation, ::testing::ValuesIn(kDeleteConfirmationRows),
                         RowName());

TEST(DBNavigator, HeldNextRepeatsUntilTheEnd) {
  ControlsWindow controls({"a", "b", "c", "d", "e"});
  controls.Open();
  NavigatorButton& next = controls.Button(nbNext);
  auto* timer = next.findChild<QTimer*>();
  QTest::mousePress(&next, Qt::LeftButton);
  EXPECT_EQ(controls.CurrentName(), "a") << "nothing moves at the press";
  // The first wait is the longer-named delay constant; after the first step the same timer runs at
  // the repeat interval.
  EXPECT_EQ(timer->interval(), NavigatorButton::kRepeatDelayMs);
  FireRepeat(next);
  EXPECT_EQ(controls.CurrentName(), "b");
  EXPECT_EQ(timer->interval(), NavigatorButton::kRepeatIntervalMs);
  FireRepeat(next);
  EXPECT_EQ(controls.CurrentName(), "c");
  QTest::mouseRelease(&next, Qt::LeftButton);
  EXPECT_EQ(controls.CurrentName(), "d") << "the release clicks once more";
  EXPECT_FALSE(timer->isActive());
  EXPECT_EQ(controls.scrolls, 3);

  QTest::mousePress(&next, Qt::LeftButton);
  FireRepeat(next);  // onto the last record
  FireRepeat(next);  // past it: EOF, the button turns disabled and lets go
  EXPECT_EQ(controls.CurrentName(), "e");
  EXPECT_TRUE(controls.table.Eof());
  EXPECT_FALSE(next.isEnabled());
  EXPECT_FALSE(timer->isActive());
  QTest::mouseRelease(&next, Qt::LeftButton);
  // Three scrolls from the first hold and two from this one. The step past the end counts although
  // the name stays "e", and the release on the disabled button adds none.
  EXPECT_EQ(controls.scrolls, 5);
}

// A step of a held Next that comes while the post of the step before waits for the database
// (its timer runs in the wait) is left out without a word; the held button goes on after.
TEST(DBNavigator, HeldNextLeavesOutTheStepThatComesWhileThePostWaits) {
  ControlsWindow controls({"a", "b", "c"});
  controls.Open();
  NavigatorButton& next = controls.Button(nbNext);
  controls.table.Edit();
  // The changed name gives the coming step something to post; without it Next would move at once
  // and Wait would not be called.
  controls.table.FieldByName(QStringLiteral("PicName")).SetAsString(QStringLiteral("a2"));
  QTest::mousePress(&next, Qt::LeftButton);
  int waits = 0;
  // Stands in for the wait of the window: while the first step is still storing "a2", the timer
  // runs out again and asks for a second step.
  controls.table.Wait = [&](TableWait& /*wait*/) {
    ++waits;
    FireRepeat(next);
  };
  FireRepeat(next);
  // The hook refers to locals declared after controls, so it is taken off while they still exist.
  controls.table.Wait = nullptr;
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(controls.CurrentName(), "b") << "one step: the one during the wait was left out";
  EXPECT_TRUE(controls.errors.isEmpty()) << controls.errors.join(u'|').toStdString();
  EXPECT_TRUE(next.findChild<QTimer*>()->isActive()) << "the button still repeats";
  FireRepeat(next);
  // The step after the wait moves normally, so leaving one out neither stops the button nor queues
  // the missed step.
  EXPECT_EQ(controls.CurrentName(), "c");
  QTest::mouseRelease(&next, Qt::LeftButton);
}

// The other button that repeats: the delay once, then the interval, back to the first record.
TEST(DBNavigator, HeldPriorRepeatsAtTheIntervalToo) {
  ControlsWindow controls({"a", "b", "c", "d"});
  controls.Open();
  // Starts at "d", so the three steps below go to "c", "b" and "a".
  controls.Click(nbLast);
  NavigatorButton& prior = controls.Button(nbPrior);
  auto* timer = prior.findChild<QTimer*>();
  QTest::mousePress(&prior, Qt::LeftButton);
  EXPECT_EQ(timer->interval(), NavigatorButton::kRepeatDelayMs);
  FireRepeat(prior);
  EXPECT_EQ(controls.CurrentName(), "c");
  EXPECT_EQ(timer->interval(), NavigatorButton::kRepeatIntervalMs);
  FireRepeat(prior);
  FireRepeat(prior);  // onto the first record
  EXPECT_EQ(controls.CurrentName(), "a");
  QTest::mouseRelease(&prior, Qt::LeftButton);
  // No record comes before "a", so letting go cannot move the table any further.
  EXPECT_EQ(controls.CurrentName(), "a");
}

TEST(DBNavigator, HeldNextLeavingTheButtonStopsRepeating) {
  ControlsWindow controls({"a", "b", "c"});
  controls.Open();
  NavigatorButton& next = controls.Button(nbNext);
  auto* timer = next.findChild<QTimer*>();
  QTest::mousePress(&next, Qt::LeftButton);
  // The pointer leaves to the left of the button while it is still held, which must stop the timer
  // as well as the click at the release.
  QTest::mouseMove(&next, QPoint(-30, 5));
  EXPECT_FALSE(timer->isActive());
  QTest::mouseRelease(&next, Qt::LeftButton, {}, QPoint(-30, 5));
  EXPECT_EQ(controls.CurrentName(), "a") << "released away from the button: no click";
}

TEST(DBNavigator, FailureDuringHeldNextStopsTheRepeat) {
  ControlsWindow controls({"a", "b", "c"},
                          "create table jpegpic (id integer primary key autoincrement, "
                          "PicName varchar(50) check (PicName <> 'bad'), Pic longvarbinary)");
  controls.Open();
  controls.edit->setFocus();
  controls.edit->selectAll();
  // The check constraint refuses this one name, so the failure comes from the database at the post
  // and not from the box.
  QTest::keyClicks(controls.edit, "bad");
  NavigatorButton& next = controls.Button(nbNext);
  auto* timer = next.findChild<QTimer*>();
  QTest::mousePress(&next, Qt::LeftButton);
  FireRepeat(next);  // the move posts "bad" first, which the database refuses
  EXPECT_EQ(controls.errors.size(), 1);
  // If the timer ran on, each further step would post "bad" again and add another message.
  EXPECT_FALSE(timer->isActive());
  EXPECT_FALSE(next.isDown());
  // With a width of 24, x = 30 is outside the button and x = 5 is back inside. A button that still
  // counted as pressed would go down again on the way back.
  QTest::mouseMove(&next, QPoint(30, 5));
  QTest::mouseMove(&next, QPoint(5, 5));
  EXPECT_FALSE(timer->isActive()) << "moving back over the button does not press it again";
  QTest::mouseRelease(&next, Qt::LeftButton);
  EXPECT_EQ(controls.errors.size(), 1) << "no click at the release";
  // The refused text stays in the record, still in edit state, so it can be corrected or
  // cancelled; the database keeps its old names.
  EXPECT_EQ(controls.table.State(), DataSetState::dsEdit);
  EXPECT_EQ(controls.CurrentName(), "bad");
  EXPECT_EQ(controls.StoredNames(), QStringList({"a", "b", "c"}));
  EXPECT_TRUE(next.isEnabled()) << "the bar stays usable";
}

TEST(DBNavigator, KeyboardMovesTheFocusedButtonAndSpaceClicksIt) {
  ControlsWindow controls(kThreeNames);
  controls.Open();
  controls.navigator->setFocus();
  ASSERT_TRUE(controls.navigator->hasFocus());
  QTest::keyClick(controls.navigator, Qt::Key_Left);
  EXPECT_EQ(controls.navigator->FocusedButton(), nbFirst) << "not past the first";
  QTest::keyClick(controls.navigator, Qt::Key_Space);  // disabled on the first record: nothing
  EXPECT_EQ(controls.scrolls, 0);
  QTest::keyClick(controls.navigator, Qt::Key_Right);
  QTest::keyClick(controls.navigator, Qt::Key_Right);
  EXPECT_EQ(controls.navigator->FocusedButton(), nbNext);
  QTest::keyClick(controls.navigator, Qt::Key_Space);
  EXPECT_EQ(controls.CurrentName(), "Orchard");
  // Seven steps lead from Next to Refresh, the last button; the other five must have no effect.
  for (int i = 0; i < 12; ++i) QTest::keyClick(controls.navigator, Qt::Key_Right);
  EXPECT_EQ(controls.navigator->FocusedButton(), nbRefresh) << "not past the last";
  QTest::keyClick(controls.navigator, Qt::Key_Left);
  QTest::keyClick(controls.navigator, Qt::Key_Left);
  // Two steps back from Refresh pass Cancel and reach Post.
  EXPECT_EQ(controls.navigator->FocusedButton(), nbPost);
  QTest::keyClick(controls.navigator, Qt::Key_Space);  // disabled while browsing: nothing
  QTest::keyClick(controls.navigator, Qt::Key_Down);
  EXPECT_TRUE(controls.navigator->hasFocus()) << "the bar keeps the arrow keys";
  EXPECT_EQ(controls.table.State(), DataSetState::dsBrowse);
  // Of the three presses of Space, the one on Next moved the table; the other two met disabled
  // buttons.
  EXPECT_EQ(controls.scrolls, 1);
  EXPECT_TRUE(controls.errors.isEmpty());
}

// Because the box keeps the focus, a click does not make it write its text by leaving it. The
// table has to collect pending text itself when a button moves or posts.
TEST(DBNavigator, ClickLeavesTheFocusWhereItWas) {
  ControlsWindow controls(kThreeNames);
  controls.Open();
  controls.edit->setFocus();
  controls.Click(nbNext);
  EXPECT_TRUE(controls.edit->hasFocus());
}

}  // namespace
