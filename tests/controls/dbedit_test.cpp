#include "dbedit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controlswindow.h"
#include "field.h"

namespace {

using enum TNavigateBtn;

const QStringList kTwoNames = {QStringLiteral("Harbour"), QStringLiteral("Orchard")};
const QString kPasted = QStringLiteral("Pasted");

void ChooseFromContextMenu(TDBEdit& edit, const QString& actionText) {
  QTimer::singleShot(0, [actionText] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (QAction* action : menu->actions()) {
      if (action->text().remove(u'&') == actionText && action->isEnabled()) {
        menu->setActiveAction(action);
        return QTest::keyClick(menu, Qt::Key_Return);
      }
    }
    menu->close();  // a disabled choice cannot be made
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(&edit, &event);
}

struct ChangeRow {
  std::string name;
  std::function<void(TDBEdit&)> change;
  QString textAfter;                 // starting from "Harbour" with the cursor at the end
  bool fromMenuNeedingText = false;  // a menu entry that an empty box leaves disabled
};

void PrintTo(const ChangeRow& row, std::ostream* out) { *out << row.name; }

struct TableRow {
  std::string name;
  QStringList names;
  QString schema;
  bool open;
  TDataSetState stateAfter;
};

void PrintTo(const TableRow& row, std::ostream* out) { *out << row.name; }

class ChangesAskForEditing : public ::testing::TestWithParam<std::tuple<ChangeRow, TableRow>> {};

TEST_P(ChangesAskForEditing, OnlyAModifiableOpenTableLetsTheTextChange) {
  const auto& [change, table] = GetParam();
  ControlsBench bench(table.names, table.schema);
  if (table.open) bench.Open();
  QApplication::clipboard()->setText(kPasted);
  bench.edit->setFocus();
  const QString before = bench.edit->text();
  EXPECT_TRUE(bench.edit->isReadOnly());
  change.change(*bench.edit);
  const TDataSetState stateAfter = change.fromMenuNeedingText && before.isEmpty() && table.open
                                       ? TDataSetState::dsBrowse
                                       : table.stateAfter;
  EXPECT_EQ(bench.table.State(), stateAfter);
  const bool editing = stateAfter == TDataSetState::dsEdit || stateAfter == TDataSetState::dsInsert;
  if (!editing) {
    EXPECT_EQ(bench.edit->text(), before);
  } else if (stateAfter == TDataSetState::dsEdit) {
    EXPECT_EQ(bench.edit->text(), change.textAfter);
  }
  EXPECT_EQ(bench.edit->isReadOnly(), !editing);
  EXPECT_EQ(bench.scrolls, stateAfter == TDataSetState::dsInsert ? 1 : 0);
  EXPECT_TRUE(bench.errors.isEmpty()) << bench.errors.join(u'\n').toStdString();
}

void Key(TDBEdit& edit, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(&edit, key, modifiers);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ChangesAskForEditing,
    ::testing::Combine(
        ::testing::Values(
            ChangeRow{"character", [](TDBEdit& e) { QTest::keyClicks(&e, "x"); }, "Harbourx"},
            ChangeRow{"backspace", [](TDBEdit& e) { Key(e, Qt::Key_Backspace); }, "Harbou"},
            ChangeRow{"delete",
                      [](TDBEdit& e) {
                        Key(e, Qt::Key_Home);
                        Key(e, Qt::Key_Delete);
                      },
                      "arbour"},
            ChangeRow{"ctrl_v", [](TDBEdit& e) { Key(e, Qt::Key_V, Qt::ControlModifier); },
                      "HarbourPasted"},
            ChangeRow{"shift_insert",
                      [](TDBEdit& e) { Key(e, Qt::Key_Insert, Qt::ShiftModifier); },
                      "HarbourPasted"},
            ChangeRow{"ctrl_x",
                      [](TDBEdit& e) {
                        e.selectAll();
                        Key(e, Qt::Key_X, Qt::ControlModifier);
                      },
                      ""},
            ChangeRow{"ctrl_z_with_nothing_to_undo",
                      [](TDBEdit& e) { Key(e, Qt::Key_Z, Qt::ControlModifier); }, "Harbour"},
            ChangeRow{"input_method",
                      [](TDBEdit& e) {
                        QInputMethodEvent event;
                        event.setCommitString(QStringLiteral("名"));
                        QApplication::sendEvent(&e, &event);
                      },
                      "Harbour名"},
            ChangeRow{"menu_paste", [](TDBEdit& e) { ChooseFromContextMenu(e, "Paste"); },
                      "HarbourPasted"},
            ChangeRow{"menu_cut",
                      [](TDBEdit& e) {
                        e.selectAll();
                        ChooseFromContextMenu(e, "Cut");
                      },
                      "", true}),
        ::testing::Values(
            TableRow{"browsing", kTwoNames, ControlsBench::kProjectSchema, true,
                     TDataSetState::dsEdit},
            TableRow{"empty_table", {}, ControlsBench::kProjectSchema, true,
                     TDataSetState::dsInsert},
            TableRow{"closed", kTwoNames, ControlsBench::kProjectSchema, false,
                     TDataSetState::dsInactive},
            TableRow{"read_only_table",
                     {},
                     "create table pictures (id integer primary key autoincrement, "
                     "PicName varchar(50), Pic longvarbinary);"
                     "insert into pictures (PicName) values ('Harbour');"
                     "create view jpegpic as select * from pictures",
                     true,
                     TDataSetState::dsBrowse},
            TableRow{"read_only_field",
                     {},
                     "create table jpegpic (id integer primary key autoincrement, "
                     "Title varchar(50), PicName varchar(50) generated always as (Title), "
                     "Pic longvarbinary);"
                     "insert into jpegpic (Title) values ('Harbour')",
                     true,
                     TDataSetState::dsBrowse})),
    [](const ::testing::TestParamInfo<std::tuple<ChangeRow, TableRow>>& info) {
      return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
    });

struct StoreRow {
  std::string name;
  std::function<void(ControlsBench&)> store;
  QStringList storedNames;
};

void PrintTo(const StoreRow& row, std::ostream* out) { *out << row.name; }

class TypedNameIsStored : public ::testing::TestWithParam<StoreRow> {};

TEST_P(TypedNameIsStored, WhenTheTableCollectsPendingValues) {
  ControlsBench bench(kTwoNames);
  bench.Open();
  bench.edit->setFocus();
  bench.edit->selectAll();
  QTest::keyClicks(bench.edit, "Quay");
  GetParam().store(bench);
  EXPECT_EQ(bench.StoredNames(), GetParam().storedNames);
  EXPECT_EQ(bench.table.State(), TDataSetState::dsBrowse);
  EXPECT_TRUE(bench.errors.isEmpty()) << bench.errors.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TypedNameIsStored,
    ::testing::Values(
        StoreRow{"next", [](ControlsBench& b) { b.Click(nbNext); }, {"Quay", "Orchard"}},
        StoreRow{"post_with_focus_in_box",
                 [](ControlsBench& b) { b.Click(nbPost); },
                 {"Quay", "Orchard"}},
        StoreRow{"refresh", [](ControlsBench& b) { b.Click(nbRefresh); }, {"Quay", "Orchard"}},
        StoreRow{"insert",
                 [](ControlsBench& b) {
                   b.Click(nbInsert);
                   b.Click(nbCancel);
                 },
                 {"Quay", "Orchard"}},
        StoreRow{"leaving_the_box_then_post",
                 [](ControlsBench& b) {
                   b.load->setFocus();
                   EXPECT_EQ(b.CurrentName(), "Quay") << "written on leaving";
                   b.table.Post();
                 },
                 {"Quay", "Orchard"}},
        StoreRow{"cancel",
                 [](ControlsBench& b) {
                   b.Click(nbCancel);
                   EXPECT_EQ(b.edit->text(), "Harbour");
                 },
                 {"Harbour", "Orchard"}}),
    [](const ::testing::TestParamInfo<StoreRow>& info) { return info.param.name; });

TEST(DBEdit, ShowsTheCurrentRecordAndIsEmptyWhileClosed) {
  ControlsBench bench(kTwoNames);
  EXPECT_EQ(bench.edit->text(), "");
  EXPECT_TRUE(bench.edit->isReadOnly());
  bench.Open();
  EXPECT_EQ(bench.edit->text(), "Harbour");
  bench.Click(nbNext);
  EXPECT_EQ(bench.edit->text(), "Orchard");
  bench.Click(nbInsert);
  EXPECT_EQ(bench.edit->text(), "");
  EXPECT_FALSE(bench.edit->isReadOnly());
  bench.table.Close();
  EXPECT_EQ(bench.edit->text(), "");
  EXPECT_TRUE(bench.edit->isReadOnly());
}

TEST(DBEdit, EscapePutsTheFieldValueBackAndSelectsIt) {
  ControlsBench bench(kTwoNames);
  bench.Open();
  bench.edit->setFocus();
  QTest::keyClicks(bench.edit, "side");
  ASSERT_EQ(bench.edit->text(), "Harbourside");
  QTest::keyClick(bench.edit, Qt::Key_Escape);
  EXPECT_EQ(bench.edit->text(), "Harbour");
  EXPECT_EQ(bench.edit->selectedText(), "Harbour");
  EXPECT_EQ(bench.table.State(), TDataSetState::dsEdit) << "the record is not touched";
  EXPECT_FALSE(bench.table.Modified());
  bench.Click(nbNext);
  EXPECT_EQ(bench.StoredNames(), kTwoNames);
}

TEST(DBEdit, MaximumLengthIsTheFieldSize) {
  ControlsBench bench({"short"},
                      "create table jpegpic (id integer primary key autoincrement, "
                      "PicName varchar(10), Pic longvarbinary)");
  bench.Open();
  EXPECT_EQ(bench.edit->maxLength(), 10);
  bench.edit->setFocus();
  bench.edit->selectAll();
  QTest::keyClicks(bench.edit, "abcdefghijkl");
  EXPECT_EQ(bench.edit->text(), "abcdefghij");
  bench.Click(nbPost);
  EXPECT_EQ(bench.StoredNames(), QStringList({"abcdefghij"}));
}

// SQLite keeps longer text in a varchar(10) column; the box must not cut it on display, or a
// later edit would store the cut text.
TEST(DBEdit, LongerStoredValueIsShownWhole) {
  ControlsBench bench({"short", "a name longer than ten"},
                      "create table jpegpic (id integer primary key autoincrement, "
                      "PicName varchar(10), Pic longvarbinary)");
  bench.Open();
  bench.Click(nbNext);
  EXPECT_EQ(bench.edit->text(), "a name longer than ten");
  bench.edit->setFocus();
  QTest::keyClick(bench.edit, Qt::Key_Backspace);
  bench.Click(nbPost);
  EXPECT_EQ(bench.StoredNames(), QStringList({"short", "a name longer than te"}));
  bench.Click(nbFirst);
  EXPECT_EQ(bench.edit->maxLength(), 10);
}

TEST(DBEdit, MissingFieldIsReportedUnderTheBoxName) {
  ControlsBench bench({},
                      "create table jpegpic (id integer primary key autoincrement, "
                      "Title varchar(50), Pic longvarbinary)");
  bench.database.Execute("insert into jpegpic (Title) values ('x')");
  bench.Open();
  EXPECT_EQ(bench.errors, QStringList({"DBEdit1: Field 'PicName' not found"}));
  EXPECT_TRUE(bench.table.Active());
  EXPECT_EQ(bench.edit->text(), "");
  EXPECT_TRUE(bench.edit->isReadOnly());
  QTest::keyClicks(bench.edit, "x");
  EXPECT_EQ(bench.table.State(), TDataSetState::dsBrowse);
}

}  // namespace
