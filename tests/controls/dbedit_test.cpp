/*
 * Puts a TDBEdit box through key, menu, input-method and focus events and checks three things
 * together: the box's text, the table's state and the names stored in the database. A
 * ControlsWindow supplies the table, the linked box and the counters the tests read. The
 * parameterized tests take their cases from row tables: a change crossed with a kind of table, a
 * way of storing typed text, and a reason for losing focus. In each of them the window is built
 * first, the table opened where the case wants it open, and the box focused before anything is
 * typed. The single tests at the end cover linking, Escape, length limits and a missing field.
 */
#include "controls/dbedit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controlswindow.h"
#include "dataset/field.h"
#include "qtprinters.h"

namespace {

using enum NavigatorButtonKind;

const QStringList kTwoNames = {QStringLiteral("Harbour"), QStringLiteral("Orchard")};
const QString kPasted = QStringLiteral("Pasted");

// The zero timer is started before the event is sent, so its lambda runs from the event loop that
// turns while the menu is open. Started after sendEvent, it would come too late for a menu that
// blocks there.
void ChooseFromContextMenu(TDBEdit& edit, const QString& actionText) {
  QTimer::singleShot(0, [actionText] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (QAction* action : menu->actions()) {
      // The ampersand marks a menu mnemonic, so "&Paste" matches "Paste". Anything else in the
      // text prevents a match. A matching but disabled action is passed over, and the loop then
      // ends at close().
      if (action->text().remove(u'&') == actionText && action->isEnabled()) {
        menu->setActiveAction(action);
        // Return triggers the active action and closes the menu, so the lambda leaves at once and
        // does not touch the menu again.
        return QTest::keyClick(menu, Qt::Key_Return);
      }
    }
    menu->close();  // a disabled choice cannot be made
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(&edit, &event);
}

// One way for a user to alter the text. The change runs on a focused box, and textAfter counts
// only for tables whose Outcome says Changed.
struct ChangeRow {
  std::string name;
  std::function<void(TDBEdit&)> change;
  QString textAfter;                 // starting from "Harbour" with the cursor at the end
  bool fromMenuNeedingText = false;  // a menu entry that an empty box leaves disabled
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const ChangeRow& row, std::ostream* out) { *out << row.name; }

// What the box and the table show after a change.
struct Outcome {
  DataSetState state;
  // Kept compares with the text read just before the change, whatever it was; Unchecked compares
  // nothing.
  enum class Text { Changed, Kept, Unchecked } text;  // Changed: the change row's textAfter
  bool readOnly;
  // The window's count is not reset after Open(), so an expected 0 also means that opening added
  // nothing to it.
  int scrolls;
};

using enum Outcome::Text;
using enum DataSetState;
// A successful change takes the table from browse to edit state, makes the box writable and stays
// on the same record.
const Outcome kEdits = {dsEdit, Changed, false, 0};
const Outcome kInserts = {dsInsert, Unchecked, false, 1};  // the new record's text: not checked
const Outcome kRefused = {dsBrowse, Kept, true, 0};
const Outcome kClosed = {dsInactive, Kept, true, 0};
// The table is already in edit state and stays there, yet the box remains read-only: the state
// alone does not unlock a field that cannot be modified.
const Outcome kRefusedWhileEditing = {dsEdit, Kept, true, 0};

struct TableRow {
  std::string name;
  // Empty where the table is to have no record, and also where the schema inserts its own
  // "Harbour".
  QStringList names;
  QString schema;
  bool open;
  Outcome afterChange;
  // After a menu entry that needs text (fromMenuNeedingText): an empty box leaves it disabled.
  Outcome afterMenuNeedingText;
  bool editing = false;  // the table put in edit state before the change
};

void PrintTo(const TableRow& row, std::ostream* out) { *out << row.name; }

// Each of the 10 changes meets each of the 6 tables, 60 tests in all, so a new row on either side
// must hold against the whole other list.
class ChangesAskForEditing : public ::testing::TestWithParam<std::tuple<ChangeRow, TableRow>> {};

TEST_P(ChangesAskForEditing, OnlyAModifiableOpenTableLetsTheTextChange) {
  const auto& [change, table] = GetParam();
  ControlsWindow controls(table.names, table.schema);
  if (table.open) controls.Open();
  if (table.editing) controls.table.Edit();
  // Set before the change, since the paste rows read it: "Harbour" with the cursor at the end
  // becomes "HarbourPasted".
  QApplication::clipboard()->setText(kPasted);
  controls.edit->setFocus();
  const QString before = controls.edit->text();
  // Holds for every table, even a modifiable one in browse state: the box opens up in answer to a
  // change, not because the table is open.
  EXPECT_TRUE(controls.edit->isReadOnly());
  change.change(*controls.edit);
  // The two outcomes differ for the empty table alone. Typing there starts a new record, while Cut
  // finds no text to take and leaves the table browsing.
  const Outcome& expected =
      change.fromMenuNeedingText ? table.afterMenuNeedingText : table.afterChange;
  EXPECT_EQ(controls.table.State(), expected.state);
  if (expected.text == Kept) {
    EXPECT_EQ(controls.edit->text(), before);
  } else if (expected.text == Changed) {
    EXPECT_EQ(controls.edit->text(), change.textAfter);
  }
  EXPECT_EQ(controls.edit->isReadOnly(), expected.readOnly);
  EXPECT_EQ(controls.scrolls, expected.scrolls);
  // A refused change is refused silently, so this holds for the read-only and closed tables too.
  EXPECT_TRUE(controls.errors.isEmpty()) << controls.errors.join(u'\n').toStdString();
}

void Key(TDBEdit& edit, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(&edit, key, modifiers);
}

// The row ctrl_z_with_nothing_to_undo ends with the same "Harbour", yet a modifiable table must
// still enter edit state: the keystroke asks for editing, not a difference in the text.
const ChangeRow kChanges[] = {
    {"character", [](TDBEdit& e) { QTest::keyClicks(&e, "x"); }, "Harbourx"},
    {"backspace", [](TDBEdit& e) { Key(e, Qt::Key_Backspace); }, "Harbou"},
    {"delete",
     [](TDBEdit& e) {
       // Delete at the end of the text would remove nothing, so the cursor goes to the front first
       // and the H is taken.
       Key(e, Qt::Key_Home);
       Key(e, Qt::Key_Delete);
     },
     "arbour"},
    {"ctrl_v", [](TDBEdit& e) { Key(e, Qt::Key_V, Qt::ControlModifier); }, "HarbourPasted"},
    {"shift_insert", [](TDBEdit& e) { Key(e, Qt::Key_Insert, Qt::ShiftModifier); },
     "HarbourPasted"},
    {"ctrl_x",
     [](TDBEdit& e) {
       // Without a selection there is nothing to cut and the text would stay.
       e.selectAll();
       Key(e, Qt::Key_X, Qt::ControlModifier);
     },
     ""},
    {"ctrl_z_with_nothing_to_undo", [](TDBEdit& e) { Key(e, Qt::Key_Z, Qt::ControlModifier); },
     "Harbour"},
    {"input_method",
     [](TDBEdit& e) {
       // Composed text arrives as a commit string without a key press, so a box that asked for
       // editing in its key handler alone would miss it.
       QInputMethodEvent event;
       event.setCommitString(QStringLiteral("名"));
       QApplication::sendEvent(&e, &event);
     },
     "Harbour名"},
    {"menu_paste", [](TDBEdit& e) { ChooseFromContextMenu(e, "Paste"); }, "HarbourPasted"},
    {"menu_cut",
     [](TDBEdit& e) {
       // The selection is what enables Cut in the menu; an empty box has nothing to select.
       e.selectAll();
       ChooseFromContextMenu(e, "Cut");
     },
     "", true},
};

// The picture table as a view the database cannot update, and with PicName computed.
const QString kViewSchema = QStringLiteral(
    "create table pictures (id integer primary key autoincrement, "
    "PicName varchar(50), Pic longvarbinary);"
    "insert into pictures (PicName) values ('Harbour');"
    "create view jpegpic as select * from pictures");
// PicName is computed from Title, so the inserted Title makes the box start with "Harbour" like
// the other tables, while the column itself takes no value.
const QString kGeneratedNameSchema = QStringLiteral(
    "create table jpegpic (id integer primary key autoincrement, "
    "Title varchar(50), PicName varchar(50) generated always as (Title), "
    "Pic longvarbinary);"
    "insert into jpegpic (Title) values ('Harbour')");

// After the schema come whether the table is opened, the outcome of an ordinary change, the
// outcome of a menu entry that needs text and, where given, whether edit state is set beforehand.
const TableRow kTables[] = {
    {"browsing", kTwoNames, ControlsWindow::kProjectSchema, true, kEdits, kEdits},
    {"empty_table", {}, ControlsWindow::kProjectSchema, true, kInserts, kRefused},
    {"closed", kTwoNames, ControlsWindow::kProjectSchema, false, kClosed, kClosed},
    {"read_only_table", {}, kViewSchema, true, kRefused, kRefused},
    {"read_only_field", {}, kGeneratedNameSchema, true, kRefused, kRefused},
    // Edit state lets the other columns change, never the computed name.
    {"read_only_field_while_editing",
     {},
     kGeneratedNameSchema,
     true,
     kRefusedWhileEditing,
     kRefusedWhileEditing,
     true},
};

INSTANTIATE_TEST_SUITE_P(Rows, ChangesAskForEditing,
                         ::testing::Combine(::testing::ValuesIn(kChanges),
                                            ::testing::ValuesIn(kTables)),
                         RowName());

struct StoreRow {
  std::string name;
  std::function<void(ControlsWindow&)> store;
  QStringList storedNames;
};

void PrintTo(const StoreRow& row, std::ostream* out) { *out << row.name; }

// Text typed into the box is pending until the table asks for it. Each row is one event that must
// make the table collect it, or, for cancel, drop it.
class TypedNameIsStored : public ::testing::TestWithParam<StoreRow> {};

TEST_P(TypedNameIsStored, WhenTheTableCollectsPendingValues) {
  ControlsWindow controls(kTwoNames);
  controls.Open();
  controls.edit->setFocus();
  // Typing replaces the selection, so the pending text is "Quay" and not "HarbourQuay".
  controls.edit->selectAll();
  QTest::keyClicks(controls.edit, "Quay");
  GetParam().store(controls);
  EXPECT_EQ(controls.StoredNames(), GetParam().storedNames);
  // Each row has to end in browse state, which is why the insert row cancels its new record.
  EXPECT_EQ(controls.table.State(), DataSetState::dsBrowse);
  EXPECT_TRUE(controls.errors.isEmpty()) << controls.errors.join(u'\n').toStdString();
}

const StoreRow kTypedNameIsStoredRows[] = {
    {"next", [](ControlsWindow& b) { b.Click(nbNext); }, {"Quay", "Orchard"}},
    {"post_with_focus_in_box", [](ControlsWindow& b) { b.Click(nbPost); }, {"Quay", "Orchard"}},
    {"refresh", [](ControlsWindow& b) { b.Click(nbRefresh); }, {"Quay", "Orchard"}},
    {"insert",
     [](ControlsWindow& b) {
       // Insert stores "Quay" before it opens the new record, so the Cancel that follows drops the
       // blank record and not the name.
       b.Click(nbInsert);
       b.Click(nbCancel);
     },
     {"Quay", "Orchard"}},
    {"leaving_the_box_then_post",
     [](ControlsWindow& b) {
       // Moving the focus away writes the text into the field. CurrentName() shows it there before
       // Post() sends it to the database.
       b.load->setFocus();
       EXPECT_EQ(b.CurrentName(), "Quay") << "written on leaving";
       b.table.Post();
     },
     {"Quay", "Orchard"}},
    {"cancel",
     [](ControlsWindow& b) {
       b.Click(nbCancel);
       EXPECT_EQ(b.edit->text(), "Harbour");
     },
     {"Harbour", "Orchard"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, TypedNameIsStored, ::testing::ValuesIn(kTypedNameIsStoredRows),
                         RowName());

TEST(DBEdit, ShowsTheCurrentRecordAndIsEmptyWhileClosed) {
  ControlsWindow controls(kTwoNames);
  EXPECT_EQ(controls.edit->text(), "");
  EXPECT_TRUE(controls.edit->isReadOnly());
  controls.Open();
  EXPECT_EQ(controls.edit->text(), "Harbour");
  controls.Click(nbNext);
  EXPECT_EQ(controls.edit->text(), "Orchard");
  // The new record has no name, so the box empties, and insert state makes it writable without a
  // change being tried first.
  controls.Click(nbInsert);
  EXPECT_EQ(controls.edit->text(), "");
  EXPECT_FALSE(controls.edit->isReadOnly());
  controls.table.Close();
  EXPECT_EQ(controls.edit->text(), "");
  EXPECT_TRUE(controls.edit->isReadOnly());
}

// A box linked to a table already open shows its record at once and follows its state; one
// unlinked again empties and takes no more text.
TEST(DBEdit, LinkedToAnOpenTableShowsItsRecordAndUnlinkedEmpties) {
  ControlsWindow controls(kTwoNames);
  controls.Open();
  controls.table.Edit();
  // Declared after controls and so destroyed before it, which takes the box off its parent's list
  // of children. In the other order the window would delete an object that lives on the stack.
  TDBEdit box(&controls.window);
  // The field is set while no source is linked, so linking the source has to bring both the text
  // and the edit state by itself.
  box.SetDataField(QStringLiteral("PicName"));
  box.SetDataSource(&controls.source);
  EXPECT_EQ(box.text(), "Harbour");
  EXPECT_FALSE(box.isReadOnly());
  box.SetDataSource(nullptr);
  EXPECT_EQ(box.text(), "");
  EXPECT_TRUE(box.isReadOnly());
}

TEST(DBEdit, EscapePutsTheFieldValueBackAndSelectsIt) {
  ControlsWindow controls(kTwoNames);
  controls.Open();
  controls.edit->setFocus();
  QTest::keyClicks(controls.edit, "side");
  ASSERT_EQ(controls.edit->text(), "Harbourside");
  QTest::keyClick(controls.edit, Qt::Key_Escape);
  EXPECT_EQ(controls.edit->text(), "Harbour");
  EXPECT_EQ(controls.edit->selectedText(), "Harbour");
  // Typing put the table in edit state and Escape does not take it back. Because nothing is
  // modified, the later move stores no name.
  EXPECT_EQ(controls.table.State(), DataSetState::dsEdit) << "the record is not touched";
  EXPECT_FALSE(controls.table.Modified());
  controls.Click(nbNext);
  EXPECT_EQ(controls.StoredNames(), kTwoNames);
}

// Switching to another window or opening a menu while typing is no leaving of the box: the
// text stays pending, and Escape still puts the stored name back.
class EscapeAfterInterruption : public ::testing::TestWithParam<Qt::FocusReason> {};

TEST_P(EscapeAfterInterruption, StillPutsTheStoredNameBack) {
  ControlsWindow controls(kTwoNames);
  controls.Open();
  controls.edit->setFocus();
  QTest::keyClicks(controls.edit, "side");
  // Only the events are delivered, with the reason under test. Had the box written "Harbourside"
  // to the field at this point, Escape would put that back instead of "Harbour".
  QFocusEvent out(QEvent::FocusOut, GetParam());
  QApplication::sendEvent(controls.edit, &out);
  QFocusEvent in(QEvent::FocusIn, GetParam());
  QApplication::sendEvent(controls.edit, &in);
  QTest::keyClick(controls.edit, Qt::Key_Escape);
  EXPECT_EQ(controls.edit->text(), "Harbour");
  EXPECT_FALSE(controls.table.Modified());
  controls.Click(nbNext);
  EXPECT_EQ(controls.StoredNames(), kTwoNames);
}

INSTANTIATE_TEST_SUITE_P(Rows, EscapeAfterInterruption,
                         ::testing::Values(Qt::ActiveWindowFocusReason, Qt::PopupFocusReason),
                         [](const ::testing::TestParamInfo<Qt::FocusReason>& info) {
                           return info.param == Qt::ActiveWindowFocusReason
                                      ? std::string("switching_windows")
                                      : std::string("opening_a_menu");
                         });

TEST(DBEdit, MaximumLengthIsTheFieldSize) {
  ControlsWindow controls({"short"},
                          "create table jpegpic (id integer primary key autoincrement, "
                          "PicName varchar(10), Pic longvarbinary)");
  controls.Open();
  EXPECT_EQ(controls.edit->maxLength(), 10);
  controls.edit->setFocus();
  controls.edit->selectAll();
  // Twelve characters go in and the last two, "kl", are dropped at the limit of 10.
  QTest::keyClicks(controls.edit, "abcdefghijkl");
  EXPECT_EQ(controls.edit->text(), "abcdefghij");
  controls.Click(nbPost);
  EXPECT_EQ(controls.StoredNames(), QStringList({"abcdefghij"}));
}

// SQLite keeps longer text in a varchar(10) column; the box must not cut it on display, or a
// later edit would store the cut text.
TEST(DBEdit, LongerStoredValueIsShownWhole) {
  ControlsWindow controls({"short", "a name longer than ten"},
                          "create table jpegpic (id integer primary key autoincrement, "
                          "PicName varchar(10), Pic longvarbinary)");
  controls.Open();
  controls.Click(nbNext);
  EXPECT_EQ(controls.edit->text(), "a name longer than ten");
  controls.edit->setFocus();
  // The text has 22 characters. Removing one leaves 21, still over the field size, and all 21 must
  // reach the database.
  QTest::keyClick(controls.edit, Qt::Key_Backspace);
  controls.Click(nbPost);
  EXPECT_EQ(controls.StoredNames(), QStringList({"short", "a name longer than te"}));
  controls.Click(nbFirst);
  // The limit is lifted for the record that needs it, not for good: back on "short" it is the
  // field size again.
  EXPECT_EQ(controls.edit->maxLength(), 10);
}

TEST(DBEdit, MissingFieldIsReportedUnderTheBoxName) {
  ControlsWindow controls({},
                          "create table jpegpic (id integer primary key autoincrement, "
                          "Title varchar(50), Pic longvarbinary)");
  // The window gets no names because this table has no PicName column to hold them; the record
  // goes in by SQL.
  controls.database.Execute("insert into jpegpic (Title) values ('x')");
  controls.Open();
  // The missing field costs one message, not the opening: the table is active and only the box
  // stays empty and read-only.
  EXPECT_EQ(controls.errors, QStringList({"DBEdit1: Field 'PicName' not found"}));
  EXPECT_TRUE(controls.table.Active());
  EXPECT_EQ(controls.edit->text(), "");
  EXPECT_TRUE(controls.edit->isReadOnly());
  QTest::keyClicks(controls.edit, "x");
  EXPECT_EQ(controls.table.State(), DataSetState::dsBrowse);
}

}  // namespace
