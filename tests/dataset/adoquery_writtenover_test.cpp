// A backup copied back over the open SQLite file in place, as cp does, beside the log and index
// that the table's connection holds: nothing more is written to it, and the user hears so at
// the next Post, Delete or Refresh. Another program's own writes to the file are no such thing.
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "dataset/sql/storagemessages.h"
#include "messageof.h"
#include "tabletest.h"

namespace {

enum class Change {
  CopiedOver,          // cp backup.sqlite pictures.sqlite
  WrittenByAnotherOne  // another program's update (and, in WAL mode, its checkpoint)
};

struct WrittenOverCase {
  const char* name;
  bool rollbackJournal;  // the file in that mode rather than in WAL mode, as the schema has it
  const char* before;    // steps before the change
  Change change;
};

const WrittenOverCase kWrittenOverCases[] = {
    {"WalCopiedOver", false, "", Change::CopiedOver},
    {"WalCopiedOverAfterAPost", false, "Next Edit Name=mine2 Post", Change::CopiedOver},
    {"RollbackJournalCopiedOver", true, "", Change::CopiedOver},
    {"RollbackJournalCopiedOverAfterAPost", true, "Next Edit Name=mine2 Post", Change::CopiedOver},
    {"WalWrittenAndCheckpointedByAnotherProgram", false, "Next Edit Name=mine2 Post",
     Change::WrittenByAnotherOne},
    {"RollbackJournalWrittenByAnotherProgram", true, "Next Edit Name=mine2 Post",
     Change::WrittenByAnotherOne},
};

QString File() { return TestDatabase::Folder() + QStringLiteral("/pictures.sqlite"); }

// Runs the sqlite3 shell on the file; its output lines joined by blanks.
QString Sqlite3(const QString& sql) {
  QProcess sqlite;
  sqlite.start(QStringLiteral("sqlite3"), {File(), sql});
  EXPECT_TRUE(sqlite.waitForFinished());
  return QString::fromUtf8(sqlite.readAllStandardOutput())
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
      .join(QLatin1Char(' '));
}

class TableOverFileWrittenInPlace : public TableTest {
 protected:
  [[nodiscard]] const WrittenOverCase& Case() const { return kWrittenOverCases[GetParam().row]; }
};

TEST_P(TableOverFileWrittenInPlace, WritesStopAtACopyAndGoOnAfterTheEnginesOwnWrites) {
  const WrittenOverCase& c = Case();
  const QString backup = SqliteBackupThenLaterChange(c.rollbackJournal);
  table->Open();
  RunAll(*table, c.before);
  Database().Disconnect();  // the test's own connection plays no part
  if (c.change == Change::WrittenByAnotherOne) {
    (void)Sqlite3(
        QStringLiteral("UPDATE jpegpic SET Pic = x'00' WHERE PicName = 'mine2'; "
                       "PRAGMA wal_checkpoint(PASSIVE);"));
    RunAll(*table, "First Edit Name=mine Post Refresh");
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT PicName FROM jpegpic ORDER BY id")), "mine mine2");
    return;
  }
  QProcess copy;
  copy.start(QStringLiteral("cp"), {backup, File()});
  ASSERT_TRUE(copy.waitForFinished());
  ASSERT_EQ(copy.exitCode(), 0);

  const QString refused = c.rollbackJournal
                              ? StorageMessages::DatabaseFileWrittenOverInPlace(File())
                              : StorageMessages::DatabaseFileWrittenOverBesideItsLog(File());
  EXPECT_EQ(MessageOf([&] { RunAll(*table, "First Edit Name=mine Post"); }), refused);
  EXPECT_EQ(table->State(), DataSetState::dsEdit);  // the change is kept
  table->Cancel();
  EXPECT_EQ(MessageOf([&] { table->Delete(); }), refused);
  EXPECT_EQ(table->RecordCount(), 2);
  if (c.rollbackJournal) {
    // No log of the table's stays beside the file: Refresh reads the backup, and writes go on.
    EXPECT_EQ(MessageOf([&] { table->Refresh(); }), "");
    RunAll(*table, "First Edit Name=mine Post");
    table->Close();
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT PicName FROM jpegpic ORDER BY id")), "mine r2");
  } else {
    EXPECT_EQ(MessageOf([&] { table->Refresh(); }), refused);
    table->Close();
    // What the message says: once the program is done, the log and index go, the backup is
    // copied again, and the file holds it.
    for (const char* suffix : {"-wal", "-shm"}) QFile::remove(File() + QLatin1String(suffix));
    copy.start(QStringLiteral("cp"), {backup, File()});
    ASSERT_TRUE(copy.waitForFinished());
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT PicName FROM jpegpic ORDER BY id")), "r1 r2");
  }
}

INSTANTIATE_TEST_SUITE_P(SQLite, TableOverFileWrittenInPlace,
                         ::testing::ValuesIn(OnEveryEngine(kWrittenOverCases,
                                                           [](TestEngine engine, const auto&) {
                                                             return engine == TestEngine::SQLite;
                                                           })),
                         EngineRowName);

}  // namespace
