#include "dbnavigator.h"

#include <QTest>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controlswindow.h"

namespace {

using enum TNavigateBtn;

const QStringList kThreeNames = {QStringLiteral("Harbour"), QStringLiteral("Orchard"),
                                 QStringLiteral("Lantern")};

TNavigateButtonSet EnabledButtons(const ControlsBench& bench) {
  TNavigateButtonSet enabled;
  for (TNavigateBtn button : kNavigateButtons) {
    enabled.set(static_cast<std::size_t>(button), bench.Button(button).isEnabled());
  }
  return enabled;
}

// Fires the repeat timer of a held button once, as its time running out would.
void FireRepeat(TNavigateButton& button) {
  auto* timer = button.findChild<QTimer*>();
  ASSERT_NE(timer, nullptr);
  ASSERT_TRUE(timer->isActive());
  QTimerEvent event(timer->timerId());
  QCoreApplication::sendEvent(timer, &event);
}

struct ScrollRow {
  std::string name;
  int records;
  std::vector<TNavigateBtn> before;  // clicked first, not counted
  TNavigateBtn clicked;
  int scrolls;
  QString current;  // the current name afterwards
  int storedRecords;
};

void PrintTo(const ScrollRow& row, std::ostream* out) { *out << row.name; }

class ScrollsPerButton : public ::testing::TestWithParam<ScrollRow> {};

TEST_P(ScrollsPerButton, SendsAfterScrollAsTheTableRulesSay) {
  const ScrollRow& row = GetParam();
  ControlsBench bench(kThreeNames.mid(0, row.records));
  bench.Open();
  for (TNavigateBtn button : row.before) bench.Click(button);
  bench.scrolls = 0;
  const auto seen = AnswerNextConfirmation(ConfirmAnswer::Ok);
  bench.Click(row.clicked);
  EXPECT_EQ(bench.scrolls, row.scrolls);
  EXPECT_EQ(bench.CurrentName(), row.current);
  EXPECT_EQ(bench.StoredNames().size(), row.storedRecords);
  EXPECT_TRUE(bench.errors.isEmpty()) << bench.errors.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ScrollsPerButton,
    ::testing::Values(
        ScrollRow{"first", 3, {nbLast}, nbFirst, 1, "Harbour", 3},
        ScrollRow{"prior_at_start_is_disabled", 3, {}, nbPrior, 0, "Harbour", 3},
        ScrollRow{"prior", 3, {nbLast}, nbPrior, 1, "Orchard", 3},
        ScrollRow{"next", 3, {}, nbNext, 1, "Orchard", 3},
        ScrollRow{"next_on_single_record_stays", 1, {}, nbNext, 1, "Harbour", 1},
        ScrollRow{"last", 3, {}, nbLast, 1, "Lantern", 3},
        ScrollRow{"insert", 3, {}, nbInsert, 1, "", 3},
        ScrollRow{"next_drops_untouched_insert", 3, {nbInsert}, nbNext, 2, "Orchard", 3},
        ScrollRow{"edit_existing", 3, {}, nbEdit, 0, "Harbour", 3},
        ScrollRow{"edit_empty_table_inserts", 0, {}, nbEdit, 1, "", 0},
        ScrollRow{"post", 3, {nbEdit}, nbPost, 0, "Harbour", 3},
        ScrollRow{"cancel_edit", 3, {nbEdit}, nbCancel, 0, "Harbour", 3},
        ScrollRow{"cancel_insert", 3, {nbNext, nbInsert}, nbCancel, 1, "Orchard", 3},
        ScrollRow{"delete", 3, {}, nbDelete, 1, "Orchard", 2},
        ScrollRow{"delete_last_record", 3, {nbLast}, nbDelete, 1, "Orchard", 2},
        ScrollRow{"delete_while_inserting_cancels", 3, {nbInsert}, nbDelete, 1, "Harbour", 3},
        ScrollRow{"refresh", 3, {nbNext}, nbRefresh, 0, "Orchard", 3}),
    [](const ::testing::TestParamInfo<ScrollRow>& info) { return info.param.name; });

TEST(DBNavigator, ButtonsFollowTheTable) {
  ControlsBench bench({QStringLiteral("Harbour")});
  EXPECT_EQ(EnabledButtons(bench), TNavigateButtonSet()) << "closed";
  bench.Open();
  EXPECT_EQ(EnabledButtons(bench),
            EnabledNavigateButtons(true, TDataSetState::dsBrowse, true, false, true));
  bench.Click(nbNext);
  EXPECT_EQ(EnabledButtons(bench),
            EnabledNavigateButtons(true, TDataSetState::dsBrowse, false, true, true));
  bench.Click(nbEdit);
  EXPECT_EQ(EnabledButtons(bench),
            EnabledNavigateButtons(true, TDataSetState::dsEdit, false, true, true));
  bench.table.Close();
  EXPECT_EQ(EnabledButtons(bench), TNavigateButtonSet()) << "closed again";
}

TEST(DBNavigator, FailedOpenLeavesBarAndBoxDisabled) {
  ControlsBench bench(kThreeNames);
  bench.table.SetConnectionString(
      "Provider=MSDASQL.1;Persist Security Info=False;Data Source=no_such_source");
  EXPECT_ANY_THROW(bench.table.Open());
  EXPECT_EQ(EnabledButtons(bench), TNavigateButtonSet());
  EXPECT_EQ(bench.edit->text(), "");
  EXPECT_TRUE(bench.edit->isReadOnly());
  QTest::keyClicks(bench.edit, "x");
  EXPECT_EQ(bench.edit->text(), "");
  EXPECT_TRUE(bench.errors.isEmpty());
}

TEST(DBNavigator, ButtonsAreNamedByTheirHintsAndShowNoTooltips) {
  ControlsBench bench;
  const QStringList expected = {"First record",  "Prior record",  "Next record", "Last record",
                                "Insert record", "Delete record", "Edit record", "Post edit",
                                "Cancel edit",   "Refresh data"};
  QStringList names;
  for (int i = 0; i < kNavigateButtonCount; ++i) {
    QWidget* child = bench.navigator->childAt(i * 24 + 12, 12);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->geometry(), QRect(i * 24, 0, 24, 25));
    EXPECT_TRUE(child->toolTip().isEmpty());
    EXPECT_EQ(child->focusPolicy(), Qt::NoFocus);
    names << child->accessibleName();
  }
  EXPECT_EQ(names, expected);
}

TEST(DBNavigator, ClickWhileClosedDoesNothing) {
  ControlsBench bench(kThreeNames);
  bench.navigator->BtnClick(nbNext);
  bench.navigator->BtnClick(nbInsert);
  EXPECT_FALSE(bench.table.Active());
  EXPECT_TRUE(bench.errors.isEmpty());
}

struct ConfirmRow {
  std::string name;
  ConfirmAnswer answer;
  int storedRecords;
};

void PrintTo(const ConfirmRow& row, std::ostream* out) { *out << row.name; }

class DeleteConfirmation : public ::testing::TestWithParam<ConfirmRow> {};

TEST_P(DeleteConfirmation, OnlyOkDeletes) {
  ControlsBench bench(kThreeNames);
  bench.Open();
  const auto seen = AnswerNextConfirmation(GetParam().answer);
  bench.Click(nbDelete);
  ASSERT_TRUE(seen->shown);
  EXPECT_EQ(seen->title, "Confirm");
  EXPECT_EQ(seen->text, "Delete record?");
  EXPECT_EQ(seen->icon, QMessageBox::Question);
  EXPECT_EQ(seen->buttons, QStringList({"OK", "Cancel"}));
  EXPECT_EQ(seen->defaultButton, "OK");
  EXPECT_EQ(seen->escapeButton, "Cancel");
  EXPECT_EQ(bench.StoredNames().size(), GetParam().storedRecords);
  EXPECT_EQ(bench.table.State(), TDataSetState::dsBrowse);
}

INSTANTIATE_TEST_SUITE_P(Rows, DeleteConfirmation,
                         ::testing::Values(ConfirmRow{"ok", ConfirmAnswer::Ok, 2},
                                           ConfirmRow{"cancel", ConfirmAnswer::Cancel, 3},
                                           ConfirmRow{"escape", ConfirmAnswer::Escape, 3},
                                           ConfirmRow{"closed", ConfirmAnswer::Close, 3}),
                         [](const ::testing::TestParamInfo<ConfirmRow>& info) {
                           return info.param.name;
                         });

TEST(DBNavigator, HeldNextRepeatsUntilTheEnd) {
  ControlsBench bench({"a", "b", "c", "d", "e"});
  bench.Open();
  TNavigateButton& next = bench.Button(nbNext);
  auto* timer = next.findChild<QTimer*>();
  QTest::mousePress(&next, Qt::LeftButton);
  EXPECT_EQ(bench.CurrentName(), "a") << "nothing moves at the press";
  EXPECT_EQ(timer->interval(), TNavigateButton::kRepeatDelayMs);
  FireRepeat(next);
  EXPECT_EQ(bench.CurrentName(), "b");
  EXPECT_EQ(timer->interval(), TNavigateButton::kRepeatIntervalMs);
  FireRepeat(next);
  EXPECT_EQ(bench.CurrentName(), "c");
  QTest::mouseRelease(&next, Qt::LeftButton);
  EXPECT_EQ(bench.CurrentName(), "d") << "the release clicks once more";
  EXPECT_FALSE(timer->isActive());
  EXPECT_EQ(bench.scrolls, 3);

  QTest::mousePress(&next, Qt::LeftButton);
  FireRepeat(next);  // onto the last record
  FireRepeat(next);  // past it: EOF, the button turns disabled and lets go
  EXPECT_EQ(bench.CurrentName(), "e");
  EXPECT_TRUE(bench.table.Eof());
  EXPECT_FALSE(next.isEnabled());
  EXPECT_FALSE(timer->isActive());
  QTest::mouseRelease(&next, Qt::LeftButton);
  EXPECT_EQ(bench.scrolls, 5);
}

TEST(DBNavigator, HeldNextLeavingTheButtonStopsRepeating) {
  ControlsBench bench({"a", "b", "c"});
  bench.Open();
  TNavigateButton& next = bench.Button(nbNext);
  auto* timer = next.findChild<QTimer*>();
  QTest::mousePress(&next, Qt::LeftButton);
  QTest::mouseMove(&next, QPoint(-30, 5));
  EXPECT_FALSE(timer->isActive());
  QTest::mouseRelease(&next, Qt::LeftButton, {}, QPoint(-30, 5));
  EXPECT_EQ(bench.CurrentName(), "a") << "released away from the button: no click";
}

TEST(DBNavigator, FailureDuringHeldNextStopsTheRepeat) {
  ControlsBench bench({"a", "b", "c"},
                      "create table jpegpic (id integer primary key autoincrement, "
                      "PicName varchar(50) check (PicName <> 'bad'), Pic longvarbinary)");
  bench.Open();
  bench.edit->setFocus();
  bench.edit->selectAll();
  QTest::keyClicks(bench.edit, "bad");
  TNavigateButton& next = bench.Button(nbNext);
  auto* timer = next.findChild<QTimer*>();
  QTest::mousePress(&next, Qt::LeftButton);
  FireRepeat(next);  // the move posts "bad" first, which the database refuses
  EXPECT_EQ(bench.errors.size(), 1);
  EXPECT_FALSE(timer->isActive());
  EXPECT_FALSE(next.isDown());
  QTest::mouseMove(&next, QPoint(30, 5));
  QTest::mouseMove(&next, QPoint(5, 5));
  EXPECT_FALSE(timer->isActive()) << "moving back over the button does not press it again";
  QTest::mouseRelease(&next, Qt::LeftButton);
  EXPECT_EQ(bench.errors.size(), 1) << "no click at the release";
  EXPECT_EQ(bench.table.State(), TDataSetState::dsEdit);
  EXPECT_EQ(bench.CurrentName(), "bad");
  EXPECT_EQ(bench.StoredNames(), QStringList({"a", "b", "c"}));
  EXPECT_TRUE(next.isEnabled()) << "the bar stays usable";
}

TEST(DBNavigator, KeyboardMovesTheFocusedButtonAndSpaceClicksIt) {
  ControlsBench bench(kThreeNames);
  bench.Open();
  bench.navigator->setFocus();
  ASSERT_TRUE(bench.navigator->hasFocus());
  QTest::keyClick(bench.navigator, Qt::Key_Left);
  EXPECT_EQ(bench.navigator->FocusedButton(), nbFirst) << "not past the first";
  QTest::keyClick(bench.navigator, Qt::Key_Right);
  QTest::keyClick(bench.navigator, Qt::Key_Right);
  EXPECT_EQ(bench.navigator->FocusedButton(), nbNext);
  QTest::keyClick(bench.navigator, Qt::Key_Space);
  EXPECT_EQ(bench.CurrentName(), "Orchard");
  for (int i = 0; i < 12; ++i) QTest::keyClick(bench.navigator, Qt::Key_Right);
  EXPECT_EQ(bench.navigator->FocusedButton(), nbRefresh) << "not past the last";
  QTest::keyClick(bench.navigator, Qt::Key_Left);
  QTest::keyClick(bench.navigator, Qt::Key_Left);
  EXPECT_EQ(bench.navigator->FocusedButton(), nbPost);
  QTest::keyClick(bench.navigator, Qt::Key_Space);  // disabled while browsing: nothing
  QTest::keyClick(bench.navigator, Qt::Key_Down);
  EXPECT_TRUE(bench.navigator->hasFocus()) << "the bar keeps the arrow keys";
  EXPECT_EQ(bench.table.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(bench.scrolls, 1);
  EXPECT_TRUE(bench.errors.isEmpty());
}

TEST(DBNavigator, ClickLeavesTheFocusWhereItWas) {
  ControlsBench bench(kThreeNames);
  bench.Open();
  bench.edit->setFocus();
  bench.Click(nbNext);
  EXPECT_TRUE(bench.edit->hasFocus());
}

}  // namespace
