// States, flags, notifications and AfterScroll of the picture table, on every engine.
#include <QStringList>

#include <gtest/gtest.h>

#include "dataset/adoblobstream.h"
#include "dataset/field.h"
#include "messageof.h"
#include "samecontent.h"
#include "tabletest.h"

namespace {

// Runs the picture table through short scripts of steps and compares what it reports and stores
// with rows of expected results. A state case runs its setup, empties the recorder, runs its
// steps, then checks the events, the state, both end flags, the current name and the stored rows.
// A failure case has one step that must raise a message and leave the state and the recorder as
// they were. The TableFields tests call the fields directly: lookup and kinds, the blob writer, an
// exception from AfterScroll, and reading records by place.
struct StateCase {
  const char* name;
  // Added as r1, r2 and so on before the setup runs, so the table is still closed then; 0 leaves
  // jpegpic empty.
  int records;
  const char* setup;
  const char* steps;
  // Compared as one string, so order and repeats count. Post alone gives "update editing dataset"
  // and Next alone "dataset scroll"; Next on a changed record gives one more "update" in front of
  // both: "update update editing dataset dataset scroll".
  const char* events;  // what the controls and AfterScroll saw during the steps
  DataSetState state;
  // A flag that moves set, not a test of the position: after a Post on the first record it is
  // false, and the Prior that follows stays on that record, sets it and still scrolls.
  bool bof;
  // Set by Last, or by a Next that finds no further record: with one record the first Next keeps
  // r1 and sets it, the second sends no event at all. An empty table has both flags set.
  bool eof;
  // Includes what is typed but not posted, so it may differ from the stored name; empty on an
  // empty table and on a fresh insert.
  const char* current;  // PicName of the current record
  // A posted insert comes last here, as it gets the highest id, even where the table's own copy
  // shows it before the record it was inserted at.
  const char* stored;   // PicName of every stored row after the steps, in id order
};

// A step "@n" moves to place n, counted from 1: with three records "@3" reaches r3 and "@4" is
// outside and moves nothing. Once an insert before r2 is posted, the places are r1, new, r2, r3,
// so "@4" is r3.
const StateCase kStateCases[] = {
    {"OpenNonEmpty", 3, "", "Open", "active dataset scroll", DataSetState::dsBrowse, true, false,
     "r1", "r1 r2 r3"},
    {"OpenEmptySendsNoScroll", 0, "", "Open", "active dataset", DataSetState::dsBrowse, true, true,
     "", ""},
    {"NextOnOnlyRecordSetsEof", 1, "Open", "Next", "dataset scroll", DataSetState::dsBrowse, false,
     true, "r1", "r1"},
    {"NextAtEofDoesNothing", 1, "Open Next", "Next", "", DataSetState::dsBrowse, false, true, "r1",
     "r1"},
    {"PriorAfterOpenDoesNothing", 3, "Open", "Prior", "", DataSetState::dsBrowse, true, false, "r1",
     "r1 r2 r3"},
    {"NextMoves", 3, "Open", "Next", "dataset scroll", DataSetState::dsBrowse, false, false, "r2",
     "r1 r2 r3"},
    {"FirstAlwaysScrolls", 3, "Open", "First", "dataset scroll", DataSetState::dsBrowse, true,
     false, "r1", "r1 r2 r3"},
    {"LastSetsEof", 3, "Open", "Last", "dataset scroll", DataSetState::dsBrowse, false, true, "r3",
     "r1 r2 r3"},
    {"FirstOnEmptySetsBoth", 0, "Open", "First", "dataset scroll", DataSetState::dsBrowse, true,
     true, "", ""},
    {"EditSendsNoScroll", 3, "Open", "Edit", "editing", DataSetState::dsEdit, true, false, "r1",
     "r1 r2 r3"},
    {"EditOnEmptyInserts", 0, "Open", "Edit", "editing dataset scroll", DataSetState::dsInsert,
     true, true, "", ""},
    {"TypingMarksTheField", 3, "Open Edit", "Name=x", "record:picname", DataSetState::dsEdit, true,
     false, "x", "r1 r2 r3"},
    {"PostWritesAndClearsFlags", 3, "Open Edit Name=x", "Post", "update editing dataset",
     DataSetState::dsBrowse, false, false, "x", "x r2 r3"},
    {"PriorAfterPostKeepsRecord", 3, "Open Edit Name=x Post", "Prior", "dataset scroll",
     DataSetState::dsBrowse, true, false, "x", "x r2 r3"},
    {"CancelEditSendsNoScroll", 3, "Open Edit Name=x", "Cancel", "editing dataset",
     DataSetState::dsBrowse, false, false, "r1", "r1 r2 r3"},
    {"CancelInsertScrolls", 3, "Open Next Insert", "Cancel", "editing dataset scroll",
     DataSetState::dsBrowse, false, false, "r2", "r1 r2 r3"},
    {"InsertKeepsFlags", 3, "Open", "Insert", "editing dataset scroll", DataSetState::dsInsert,
     true, false, "", "r1 r2 r3"},
    {"NextDropsUntouchedInsert", 3, "Open Insert", "Next",
     "update editing dataset scroll dataset scroll", DataSetState::dsBrowse, false, false, "r2",
     "r1 r2 r3"},
    {"NextPostsChangedRecord", 3, "Open Edit Name=x", "Next",
     "update update editing dataset dataset scroll", DataSetState::dsBrowse, false, false, "r2",
     "x r2 r3"},
    {"InsertPostAddsOneRow", 3, "Open Insert Name=new", "Post", "update editing dataset",
     DataSetState::dsBrowse, false, false, "new", "r1 r2 r3 new"},
    {"DeleteInInsertCancels", 3, "Open Insert", "Delete", "editing dataset scroll",
     DataSetState::dsBrowse, false, false, "r1", "r1 r2 r3"},
    {"DeleteMakesFollowingCurrent", 3, "Open", "Delete", "dataset scroll", DataSetState::dsBrowse,
     false, false, "r2", "r2 r3"},
    {"DeleteLastMakesPreviousCurrent", 3, "Open Last", "Delete", "dataset scroll",
     DataSetState::dsBrowse, false, false, "r2", "r1 r2"},
    {"DeleteOnlyRecordEmptiesTable", 1, "Open", "Delete", "dataset scroll", DataSetState::dsBrowse,
     true, true, "", ""},
    {"DeleteInEditDropsChanges", 3, "Open Edit Name=x", "Delete", "editing dataset scroll",
     DataSetState::dsBrowse, false, false, "r2", "r2 r3"},
    {"RefreshSendsNoScroll", 3, "Open Next", "Refresh", "dataset", DataSetState::dsBrowse, false,
     false, "r2", "r1 r2 r3"},
    {"RefreshPostsPendingChange", 3, "Open Edit Name=x", "Refresh",
     "update update editing dataset dataset", DataSetState::dsBrowse, false, false, "x", "x r2 r3"},
    {"MoveToClearsFlags", 3, "Open", "@3", "dataset scroll", DataSetState::dsBrowse, false, false,
     "r3", "r1 r2 r3"},
    {"MoveToCurrentDoesNothing", 3, "Open Edit Name=x", "@1", "", DataSetState::dsEdit, true, false,
     "x", "r1 r2 r3"},
    {"MoveToOutsideMovesNothing", 3, "Open Next", "@4", "", DataSetState::dsBrowse, false, false,
     "r2", "r1 r2 r3"},
    {"MoveToPostsChangedRecord", 3, "Open Edit Name=x", "@3",
     "update update editing dataset dataset scroll", DataSetState::dsBrowse, false, false, "r3",
     "x r2 r3"},
    // The new record stands at place 2, before r2: place 4 was r3's, which is place 3 again
    // once the untouched record is dropped.
    {"MoveToPastDroppedInsertCountsItOut", 3, "Open Next Insert", "@4",
     "update editing dataset scroll dataset scroll", DataSetState::dsBrowse, false, false, "r3",
     "r1 r2 r3"},
    {"MoveToPastPostedInsertKeepsPlaces", 3, "Open Next Insert Name=new", "@4",
     "update update editing dataset dataset scroll", DataSetState::dsBrowse, false, false, "r3",
     "r1 r2 r3 new"},
    {"MoveToOnEmptyTableMovesNothing", 0, "Open", "@1", "", DataSetState::dsBrowse, true, true, "",
     ""},
    {"InsertedRecordCanBeEditedAndDeleted", 2, "Open Insert Name=new Post Edit Name=newer Post",
     "Delete", "dataset scroll", DataSetState::dsBrowse, false, false, "r1", "r1 r2"},
};

// Adds nothing to TableTest; a suite of its own lets its row numbers count in kStateCases alone.
class TableStates : public TableTest {};

TEST_P(TableStates, FollowTheDataSetRules) {
  const StateCase& c = kStateCases[GetParam().row];
  AddRecords(c.records);
  RunAll(*table, c.setup);
  // The setup's own notifications, such as those of Open, must go, or they would stand in front of
  // the expected events.
  recorder->events.clear();
  RunAll(*table, c.steps);
  EXPECT_EQ(recorder->Take().toStdString(), c.events);
  EXPECT_EQ(table->State(), c.state);
  EXPECT_EQ(table->Bof(), c.bof);
  EXPECT_EQ(table->Eof(), c.eof);
  EXPECT_EQ(CurrentName().toStdString(), c.current);
  // Read from the database, not from the table's copy, so a change that is still pending must not
  // show: after "Name=x" without a Post the current name is x and the first stored one still r1.
  EXPECT_EQ(StoredNames().join(QLatin1Char(' ')).toStdString(), c.stored);
}

// Must name the array that the test indexes with GetParam().row; with another one the row numbers
// would pick wrong cases or run past the end.
PIXHOLD_ON_EVERY_ENGINE(TableStates, kStateCases);

struct FailureCase {
  const char* name;
  const char* setup;
  const char* step;
  // The whole text, the table's name in front included, is compared.
  const char* message;
};

// A closed table has no fields to find, so writing one there reports the missing field and not the
// closed dataset. The setup of DeleteOnEmptyTable deletes twice because the test adds two records;
// a change of that number must be made in both places.
const FailureCase kFailureCases[] = {
    {"MoveOnClosedTable", "", "Next",
     "ADOTAble1: Cannot perform this operation on a closed dataset"},
    {"EditOnClosedTable", "", "Edit",
     "ADOTAble1: Cannot perform this operation on a closed dataset"},
    {"DeleteOnClosedTable", "", "Delete",
     "ADOTAble1: Cannot perform this operation on a closed dataset"},
    {"RefreshOnClosedTable", "", "Refresh",
     "ADOTAble1: Cannot perform this operation on a closed dataset"},
    {"PostInBrowse", "Open", "Post", "ADOTAble1: Dataset not in edit or insert mode"},
    {"FieldWrittenInBrowse", "Open", "Name=x", "ADOTAble1: Dataset not in edit or insert mode"},
    {"FieldOfClosedTable", "", "Name=x", "ADOTAble1: Field 'PicName' not found"},
    {"MoveToOnClosedTable", "", "@1",
     "ADOTAble1: Cannot perform this operation on a closed dataset"},
    {"DeleteOnEmptyTable", "Open Delete Delete", "Delete",
     "ADOTAble1: Cannot perform this operation on an empty dataset"},
};

class TableFailures : public TableTest {};

TEST_P(TableFailures, RaiseTheTableMessage) {
  const FailureCase& c = kFailureCases[GetParam().row];
  AddRecords(2);
  RunAll(*table, c.setup);
  // Taken after the setup, since some cases start closed and others in browse state.
  const DataSetState before = table->State();
  recorder->events.clear();
  // MessageOf gives an empty string when nothing is raised, so a step that wrongly succeeds fails
  // here too.
  EXPECT_EQ(MessageOf([&] { RunStep(*table, QString::fromUtf8(c.step)); }).toStdString(),
            c.message);
  EXPECT_EQ(table->State(), before);
  EXPECT_EQ(recorder->Take().toStdString(), "");
}

PIXHOLD_ON_EVERY_ENGINE(TableFailures, kFailureCases);

// Has no case array: each test runs once per engine and leaves GetParam().row alone.
class TableFields : public TableTest {};

TEST_P(TableFields, AreFoundIgnoringCaseWithTheirKinds) {
  AddRecords(1);
  table->Open();
  Field& pic = table->FieldByName(QStringLiteral("PIC"));
  // The field carries the column's name as the engine spells it, not as the caller wrote it in the
  // lookup.
  EXPECT_EQ(pic.FieldName(), Database().Spelled("Pic"));
  EXPECT_EQ(pic.Kind(), FieldKind::Blob);
  EXPECT_TRUE(pic.IsNull());
  EXPECT_EQ(pic.AsString(), QString());
  Field& name = table->FieldByName(QStringLiteral("picname"));
  EXPECT_EQ(name.Kind(), FieldKind::String);
  EXPECT_EQ(name.Size(), 50);
  EXPECT_EQ(name.AsString(), QStringLiteral("r1"));
  EXPECT_EQ(table->FieldByName(QStringLiteral("ID")).Kind(), FieldKind::Other);
  EXPECT_FALSE(pic.ReadOnly());
  // Here the message repeats the name as it was asked for, as there is no column to take a
  // spelling from.
  EXPECT_EQ(MessageOf([&] { (void)table->FieldByName(QStringLiteral("Picture")); }),
            QStringLiteral("ADOTAble1: Field 'Picture' not found"));
}

TEST_P(TableFields, ShortBinaryPicIsAnotherKindOfField) {
  Database().Execute(QStringLiteral("DROP TABLE jpegpic"));
  // SQLite's driver reports a column declared blob as SQL_BINARY of 255 bytes. PostgreSQL has
  // one binary type, and the table's connection has it arrive as long binary data.
  const QString create =
      Database().Sql("CREATE TABLE jpegpic (PicName varchar(50), Pic blob)",
                     "CREATE TABLE jpegpic (PicName varchar(50), Pic varbinary(255))", "");
  // The empty statement stands for PostgreSQL. The skip leaves the test before the empty text
  // would be executed.
  if (create.isEmpty()) GTEST_SKIP() << "PostgreSQL has no short binary type to declare Pic with";
  Database().Execute(create);
  table->Open();
  // No record is needed: the kind comes from the column's description, not from a value.
  EXPECT_EQ(table->FieldByName(QStringLiteral("Pic")).Kind(), FieldKind::Other);
}

TEST_P(TableFields, WriterStoresItsBytesAtRelease) {
  AddRecords(1);
  table->Open();
  Field& pic = table->FieldByName(QStringLiteral("Pic"));
  EXPECT_EQ(MessageOf([&] { TADOBlobStream writer(pic); }),
            QStringLiteral("ADOTAble1: Dataset not in edit or insert mode"));
  table->Edit();
  // Drops the notification of Edit, so that what is left below comes from the writer.
  recorder->events.clear();
  // The length is given because the bytes hold zeros: without it the array would end at the first
  // one, after two bytes.
  const QByteArray bytes("\xff\xd8\x00\x01 picture \x00\xff\xd9", 16);
  {
    TADOBlobStream writer(pic);
    // Two writes of 5 and 11 bytes must be joined in order, and together they send a single
    // "record:pic" when the writer goes out of scope.
    writer.Write(bytes.left(5));
    writer.Write(bytes.mid(5));
    EXPECT_TRUE(pic.IsNull()) << "the writer's bytes arrive only at release";
  }
  EXPECT_EQ(recorder->Take(), QStringLiteral("record:pic"));
  EXPECT_TRUE(table->Modified());
  table->Post();
  const auto stored = Database().Query(QStringLiteral("SELECT Pic FROM jpegpic"));
  EXPECT_TRUE(SameBytes(stored.at(0).at(0).toByteArray(), bytes));
  EXPECT_TRUE(SameBytes(pic.AsBytes(), bytes));

  table->Edit();
  { TADOBlobStream writer(pic); }
  EXPECT_TRUE(pic.IsNull()) << "a writer that got nothing stores an absent value";
  table->Post();
  // The picture posted before is replaced by NULL in the database, not by a blob of length zero.
  EXPECT_TRUE(Database().Query(QStringLiteral("SELECT Pic FROM jpegpic")).at(0).at(0).isNull());
}

TEST_P(TableFields, FailingFirstPictureLeavesTableOpenOnFirstRecord) {
  AddRecords(2);
  // Open calls this for the first record once the table is already open, so the exception reaches
  // the caller of Open while the table stays usable; a caller can't take the exception to mean
  // that it is closed.
  table->AfterScroll = [](TADOQuery&) { throw Exception(QStringLiteral("picture failed")); };
  EXPECT_EQ(MessageOf([&] { table->Open(); }), QStringLiteral("picture failed"));
  EXPECT_EQ(table->State(), DataSetState::dsBrowse);
  EXPECT_EQ(CurrentName(), QStringLiteral("r1"));
  EXPECT_TRUE(table->Bof());
}

TEST_P(TableFields, RecordValuesAreReadAtTheirPlacesWithUnpostedOnes) {
  const QByteArray first("\xff\xd8 first picture", 16);
  const QByteArray third("\xff\xd8 third picture", 16);
  Database().AddRecord(QStringLiteral("r1"), first);
  Database().AddRecord(QStringLiteral("r2"), std::nullopt);
  Database().AddRecord(QStringLiteral("r3"), third);
  table->Open();
  Field& name = table->FieldByName(QStringLiteral("PicName"));
  Field& pic = table->FieldByName(QStringLiteral("Pic"));
  // Joins the names from one place before the first record to two past the last: for three
  // records, places -1 to 4. Places outside give empty values, whose blanks are trimmed off at the
  // ends, while an empty name between two records would still show as a double blank.
  const auto names = [&] {
    QStringList all;
    for (int i = -1; i <= table->RecordCount() + 1; ++i) {
      all.push_back(table->RecordValue(i, name).toString());
    }
    return all.join(QLatin1Char(' ')).trimmed();
  };
  EXPECT_EQ(names(), QStringLiteral("r1 r2 r3"));
  // RecordValue and RecordIndex count from 0, unlike the "@n" steps.
  EXPECT_TRUE(SameBytes(table->RecordValue(2, pic).toByteArray(), third));
  EXPECT_TRUE(table->RecordValue(1, pic).isNull());
  EXPECT_TRUE(SameBytes(pic.AsBytes(), first)) << "the current record's picture is read as before";
  // In order, again, and backward: where the driver keeps the pictures, a read of the next
  // row steps there, the others seek.
  for (const int index : {0, 1, 2, 2, 1, 0, 2, 0}) {
    const QVariant value = table->RecordValue(index, pic);
    // The second record has no picture; its null value converts to an empty array.
    const QByteArray expected = index == 0 ? first : index == 2 ? third : QByteArray();
    EXPECT_TRUE(SameBytes(value.toByteArray(), expected)) << index;
  }

  RunAll(*table, "Next Edit Name=edited");
  EXPECT_EQ(names(), QStringLiteral("r1 edited r3"));
  EXPECT_EQ(table->RecordIndex(), 1);
  // Cancel brings r2 back, then Insert puts the new record at its place, index 1, and moves r2 and
  // r3 on by one. The third picture must therefore be found at index 3, although its row in the
  // database hasn't moved.
  RunAll(*table, "Cancel Insert Name=new");
  EXPECT_EQ(names(), QStringLiteral("r1 new r2 r3"));
  EXPECT_EQ(table->RecordIndex(), 1);
  EXPECT_TRUE(SameBytes(table->RecordValue(3, pic).toByteArray(), third));
  RunAll(*table, "Post");
  // Posting leaves the record where it was inserted; it does not jump to the end, where its id
  // would put it.
  EXPECT_EQ(names(), QStringLiteral("r1 new r2 r3"));
  EXPECT_EQ(table->RecordIndex(), 1);
}

PIXHOLD_ON_EVERY_ENGINE(TableFields);

}  // namespace
