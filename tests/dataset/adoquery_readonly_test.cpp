// A SQLite database that the user cannot write opens read-only: the table is not modifiable
// and every picture shows, in WAL mode and in the rollback-journal mode, whether the file or
// only its folder is closed to the user. The table runs as the unprivileged user nobody (the
// tests run as root, whom permissions do not stop).
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "dataset/field.h"
#include "dataset/sql/storagemessages.h"
#include "messageof.h"
#include "tabletest.h"
#include "unprivilegedchild.h"

namespace {

struct ReadOnlyCase {
  const char* name;
  bool wal;  // else the rollback-journal mode
  mode_t folderMode;
  mode_t fileMode;
  const char* seen;  // what the user sees (see WhatTheUserSees)
};

constexpr mode_t kWritable = 0777;
constexpr mode_t kReadable = 0555;
constexpr mode_t kReadableFile = 0444;
constexpr mode_t kWritableFile = 0666;

const char* const kReadOnlySeen =
    "read-only r1:picture r2:none | Edit: ADOTAble1: Cannot modify a read-only dataset | Insert: "
    "ADOTAble1: Cannot modify a read-only dataset | Refresh: r1:picture r2:none";

const ReadOnlyCase kReadOnlyCases[] = {
    {"WalInFolderNotWritable", true, kReadable, kWritableFile, kReadOnlySeen},
    {"WalFileNotWritable", true, kWritable, kReadableFile, kReadOnlySeen},
    {"WalFileAndFolderNotWritable", true, kReadable, kReadableFile, kReadOnlySeen},
    {"JournalInFolderNotWritable", false, kReadable, kWritableFile, kReadOnlySeen},
    {"JournalFileNotWritable", false, kWritable, kReadableFile, kReadOnlySeen},
    {"WalWritable", true, kWritable, kWritableFile, "modifiable r1:picture r2:none | Post: stored"},
    {"JournalWritable", false, kWritable, kWritableFile,
     "modifiable r1:picture r2:none | Post: stored"},
};

QByteArray Picture() { return QByteArray(200 * 1024, 'p'); }

class TableReadOnly : public TableTest {
 protected:
  // Each record's name and whether its picture shows, from the first.
  QString Records() {
    QStringList seen;
    table->First();
    for (int i = 0; i < table->RecordCount(); ++i) {
      const QByteArray picture = table->FieldByName(QStringLiteral("Pic")).AsBytes();
      seen << CurrentName() + QLatin1Char(':') +
                  (picture == Picture() ? QStringLiteral("picture")
                   : picture.isEmpty()  ? QStringLiteral("none")
                                        : QStringLiteral("wrong"));
      table->Next();
    }
    return seen.join(QLatin1Char(' '));
  }

  // Opens the table and tries to change it: whether it is modifiable and its records; then
  // what Edit and Insert raise and the records after Refresh, or what a Post of a new name did.
  QString WhatTheUserSees() {
    table->Open();
    QStringList seen{
        table->CanModify() ? QStringLiteral("modifiable") : QStringLiteral("read-only"), Records()};
    if (table->CanModify()) {
      const QString failure = MessageOf([&] { RunAll(*table, "First Edit Name=mine Post"); });
      seen << QStringLiteral("| Post: ") + (failure.isEmpty() ? QStringLiteral("stored") : failure);
      return seen.join(QLatin1Char(' '));
    }
    for (const char* step : {"Edit", "Insert"}) {
      seen << QStringLiteral("| %1: %2").arg(QString::fromUtf8(step), MessageOf([&] {
                                               RunStep(*table, QString::fromUtf8(step));
                                             }));
    }
    seen << QStringLiteral("| Refresh:") + MessageOf([&] { table->Refresh(); }) << Records();
    return seen.join(QLatin1Char(' '));
  }
};

TEST_P(TableReadOnly, OpensReadOnlyWhereTheUserCannotWrite) {
  const ReadOnlyCase& c = kReadOnlyCases[GetParam().row];
  if (!c.wal) (void)Database().Query(QStringLiteral("PRAGMA journal_mode = DELETE"));
  Database().AddRecord(QStringLiteral("r1"), Picture());
  Database().AddRecord(QStringLiteral("r2"), std::nullopt);
  // The last connection's close takes the log and its index away, as when no program has the
  // file open.
  Database().Disconnect();
  const QString folder = TestDatabase::Folder();
  const QString file = folder + QStringLiteral("/pictures.sqlite");
  ASSERT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
  ASSERT_TRUE(GiveToChild(TestDatabase::OdbcIniPath()));
  ASSERT_EQ(chmod(QFile::encodeName(file).constData(), c.fileMode), 0);
  ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
  const QString seen = RunAsNobody([&] { return WhatTheUserSees(); });
  ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0700), 0);
  EXPECT_EQ(seen, QString::fromUtf8(c.seen));
  EXPECT_EQ(StoredNames().join(QLatin1Char(' ')),
            c.seen == kReadOnlySeen ? QStringLiteral("r1 r2") : QStringLiteral("mine r2"));
}

INSTANTIATE_TEST_SUITE_P(Engines, TableReadOnly,
                         ::testing::ValuesIn(OnEveryEngine(kReadOnlyCases,
                                                           [](TestEngine engine, const auto&) {
                                                             return engine == TestEngine::SQLite;
                                                           })),
                         EngineRowName);

// The driver manager finds the entry's driver in an odbc.ini that the user can only read, but
// the driver then reads none of the entry's settings, its file included, and opens an empty
// database in memory: the table says so instead of "no such table".
class TableOverOdbcIniNotWritable : public TableTest {};

TEST_P(TableOverOdbcIniNotWritable, SaysThatTheDataSourceNamesNoFile) {
  const QByteArray ini = QFile::encodeName(TestDatabase::OdbcIniPath());
  const QByteArray folder = QFile::encodeName(TestDatabase::Folder());
  Database().Disconnect();
  ASSERT_EQ(chmod(ini.constData(), 0444), 0);
  ASSERT_EQ(chmod(folder.constData(), 0755), 0);
  const QString seen = RunAsNobody([&] { return MessageOf([&] { table->Open(); }); });
  ASSERT_EQ(chmod(folder.constData(), 0700), 0);
  ASSERT_EQ(chmod(ini.constData(), 0644), 0);
  EXPECT_EQ(seen, StorageMessages::kNoDatabaseFile);
}

INSTANTIATE_TEST_SUITE_P(Engines, TableOverOdbcIniNotWritable,
                         ::testing::Values(EngineRow{TestEngine::SQLite, 0, {}}), EngineRowName);

}  // namespace
