// Writing through to the database soundly: optimistic conflicts, rows without a key, what the
// database computes or refuses, large pictures, and a lost connection.
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "adoblobstream.h"
#include "datasetmessages.h"
#include "field.h"
#include "odbcerror.h"
#include "tabletest.h"

namespace {

QString Sql(const TestDatabase& database, const char* sqlite, const char* mariadb) {
  return QString::fromUtf8(database.Engine() == TestEngine::SQLite ? sqlite : mariadb);
}

struct ConflictCase {
  const char* name;
  const char* steps;  // after Open, before the other client acts
  const char* other;  // what a second client does meanwhile (%1: the engine's blob literal)
  const char* action;
  bool conflict;
  const char* stored;  // PicName of every row afterwards
};

const ConflictCase kConflictCases[] = {
    {"OtherChangedTheName", "Edit Name=mine",
     "UPDATE jpegpic SET PicName = 'theirs' WHERE PicName = 'r1'", "Post", true, "theirs r2"},
    {"OtherChangedOnlyTheCase", "Edit Name=mine",
     "UPDATE jpegpic SET PicName = 'R1' WHERE PicName = 'r1'", "Post", true, "R1 r2"},
    {"OtherAddedTrailingBlank", "Edit Name=mine",
     "UPDATE jpegpic SET PicName = 'r1 ' WHERE PicName = 'r1'", "Post", true, "r1  r2"},
    {"OtherDeletedTheRow", "Edit Name=mine", "DELETE FROM jpegpic WHERE PicName = 'r1'", "Post",
     true, "r2"},
    {"OtherChangedAnotherColumn", "Edit Name=mine",
     "UPDATE jpegpic SET Pic = %1 WHERE PicName = 'r1'", "Post", false, "mine r2"},
    {"SameValueWrittenAgain", "Edit Name=r1", "", "Post", false, "r1 r2"},
    {"DeleteOfDeletedRow", "", "DELETE FROM jpegpic WHERE PicName = 'r1'", "Delete", true, "r2"},
    {"NextPostsIntoConflict", "Edit Name=mine",
     "UPDATE jpegpic SET PicName = 'theirs' WHERE PicName = 'r1'", "Next", true, "theirs r2"},
};

class TableConflicts : public TableTest {};

TEST_P(TableConflicts, NeverOverwriteAnotherClientsChange) {
  const ConflictCase& c = kConflictCases[GetParam().row];
  AddRecords(2);
  table->Open();
  RunAll(*table, c.steps);
  const TDataSetState state = table->State();
  const QString name = CurrentName();
  if (*c.other != '\0') {
    Database().Execute(QString::fromUtf8(c.other).arg(Sql(Database(), "x'cafe'", "x'cafe'")));
  }
  recorder->events.clear();
  const QString failure = FailureOf([&] { RunStep(*table, QString::fromUtf8(c.action)); });
  EXPECT_EQ(StoredNames().join(QLatin1Char(' ')).toStdString(), c.stored);
  if (!c.conflict) {
    EXPECT_EQ(failure, QString());
    return;
  }
  EXPECT_EQ(failure, DataSetMessages::kRowChanged);
  EXPECT_EQ(table->State(), state) << "the user's values stay for correcting or cancelling";
  EXPECT_EQ(CurrentName(), name);
  EXPECT_FALSE(recorder->events.contains(QStringLiteral("scroll")));
}

PIXHOLD_ON_EVERY_ENGINE(TableConflicts, kConflictCases);

class TableWrites : public TableTest {};

TEST_P(TableWrites, ConflictIsLeftByCancelRefreshAndApplyingAgain) {
  AddRecords(1);
  table->Open();
  table->Edit();
  table->FieldByName(QStringLiteral("PicName")).SetAsString(QStringLiteral("mine"));
  Database().Execute(QStringLiteral("UPDATE jpegpic SET PicName = 'theirs'"));
  EXPECT_EQ(FailureOf([&] { table->Refresh(); }), DataSetMessages::kRowChanged);
  table->Cancel();
  table->Refresh();
  EXPECT_EQ(CurrentName(), QStringLiteral("theirs"));
  RunAll(*table, "Edit Name=mine Post");
  EXPECT_EQ(StoredNames(), QStringList{QStringLiteral("mine")});
}

TEST_P(TableWrites, WithoutKeyChangeOnlyOneOfEqualRows) {
  Database().Execute(QStringLiteral("DROP TABLE jpegpic"));
  Database().Execute(Sql(Database(),
                         "CREATE TABLE jpegpic (PicName varchar(50), Pic longvarbinary)",
                         "CREATE TABLE jpegpic (PicName VARCHAR(50), Pic LONGBLOB)"));
  for (const char* name : {"dup", "dup", "other"}) {
    Database().Execute(QStringLiteral("INSERT INTO jpegpic (PicName) VALUES (?)"),
                       {QVariant(QString::fromUtf8(name))});
  }
  table->Open();
  RunAll(*table, "Edit Name=changed Post");
  EXPECT_EQ(StoredNames(QStringLiteral("PicName")).join(' '), QStringLiteral("changed dup other"));
  RunAll(*table, "Next Delete");
  EXPECT_EQ(StoredNames(QStringLiteral("PicName")).join(' '), QStringLiteral("changed other"));
  RunAll(*table, "Insert Name=dup Post Edit Name=again Post");
  EXPECT_EQ(StoredNames(QStringLiteral("PicName")).join(' '),
            QStringLiteral("again changed other"));
}

TEST_P(TableWrites, ComputedColumnIsReadOnlyAndReadBack) {
  Database().Execute(QStringLiteral("DROP TABLE jpegpic"));
  Database().Execute(
      Sql(Database(),
          "CREATE TABLE jpegpic (id INTEGER PRIMARY KEY AUTOINCREMENT, PicName varchar(50), "
          "Pic longvarbinary, Shout varchar(50) GENERATED ALWAYS AS (upper(PicName)) VIRTUAL)",
          "CREATE TABLE jpegpic (id INT AUTO_INCREMENT PRIMARY KEY, PicName VARCHAR(50), Pic "
          "LONGBLOB, Shout VARCHAR(50) AS (UPPER(PicName)) VIRTUAL)"));
  AddRecords(1);
  table->Open();
  TField& shout = table->FieldByName(QStringLiteral("shout"));
  EXPECT_TRUE(shout.ReadOnly());
  EXPECT_FALSE(table->FieldByName(QStringLiteral("PicName")).ReadOnly());
  table->Edit();
  EXPECT_EQ(FailureOf([&] { shout.SetAsString(QStringLiteral("x")); }),
            QStringLiteral("ADOTAble1: Field 'Shout' cannot be modified"));
  RunAll(*table, "Name=quiet Post");
  EXPECT_EQ(shout.AsString(), QStringLiteral("QUIET"));
  RunAll(*table, "Insert Name=new Post");
  EXPECT_EQ(shout.AsString(), QStringLiteral("NEW"));
  RunAll(*table, "Edit Name=newer Post");
  EXPECT_EQ(StoredNames().join(' '), QStringLiteral("quiet newer"));
}

TEST_P(TableWrites, ViewThatCannotBeUpdatedIsReadOnly) {
  Database().Execute(QStringLiteral("DROP TABLE jpegpic"));
  Database().Execute(QStringLiteral("CREATE TABLE pictures (PicName varchar(50), Pic longblob)"));
  Database().Execute(QStringLiteral("INSERT INTO pictures (PicName) VALUES ('a'), ('b')"));
  Database().Execute(
      QStringLiteral("CREATE VIEW jpegpic AS SELECT DISTINCT PicName, Pic FROM pictures"));
  table->Open();
  EXPECT_FALSE(table->CanModify());
  EXPECT_EQ(table->RecordCount(), 2);
  for (const char* step : {"Edit", "Insert"}) {
    EXPECT_EQ(FailureOf([&] { RunStep(*table, QString::fromUtf8(step)); }),
              QStringLiteral("ADOTAble1: Cannot modify a read-only dataset"));
    EXPECT_EQ(table->State(), TDataSetState::dsBrowse);
  }
  RunAll(*table, "Next");
  EXPECT_EQ(CurrentName(), QStringLiteral("b"));
}

TEST_P(TableWrites, PictureOfSeveralMegabytesRoundTrips) {
  QByteArray picture(6 * 1024 * 1024 + 17, Qt::Uninitialized);
  QRandomGenerator random(20261222);
  for (char& byte : picture) byte = char(random.bounded(256));
  AddRecords(1);
  table->Open();
  table->Edit();
  {
    TADOBlobStream writer(table->FieldByName(QStringLiteral("Pic")));
    writer.Write(picture);
  }
  table->Post();
  TADOQuery reader(QStringLiteral("ADOTAble1"));
  reader.SetSQL(QStringLiteral("select * from jpegpic"));
  reader.SetConnectionString(TestDatabase::kConnectionString);
  reader.Open();
  EXPECT_TRUE(reader.FieldByName(QStringLiteral("Pic")).AsBytes() == picture);
}

TEST_P(TableWrites, MissingDataSourceLeavesTableClosed) {
  table->SetConnectionString(
      QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=no_such_source"));
  try {
    table->Open();
    ADD_FAILURE() << "opened a data source that does not exist";
  } catch (const EOdbcError& e) {
    EXPECT_EQ(e.SqlState(), QStringLiteral("IM002"));
    EXPECT_TRUE(e.Message().contains(QStringLiteral("Data source name not found")))
        << e.Message().toStdString();
  }
  EXPECT_FALSE(table->Active());
  EXPECT_EQ(recorder->Take(), QString());
  EXPECT_EQ(FailureOf([&] { table->Edit(); }),
            QStringLiteral("ADOTAble1: Cannot perform this operation on a closed dataset"));
}

TEST_P(TableWrites, QueryOverTheCommandTimeOutFails) {
  Database().Execute(QStringLiteral("DROP TABLE jpegpic"));
  Database().Execute(Sql(Database(),
                         "CREATE VIEW jpegpic AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                         "SELECT x + 1 FROM c WHERE x < 1000000000000) SELECT 'a' AS PicName, "
                         "NULL AS Pic, max(x) AS n FROM c",
                         "CREATE VIEW jpegpic AS SELECT 'a' AS PicName, NULL AS Pic, "
                         "SLEEP(600) AS n"));
  table->SetCommandTimeout(1);
  const QString failure = FailureOf([&] { table->Open(); });
  EXPECT_TRUE(failure.contains(Sql(Database(), "interrupted", "max_statement_time exceeded")))
      << failure.toStdString();
  EXPECT_FALSE(table->Active());
}

PIXHOLD_ON_EVERY_ENGINE(TableWrites);

}  // namespace
