// The table's copy shows the table in one state, also where the table is read in several
// statements (MariaDB's larger tables, in pieces by the key): another client's changes while
// the open reads never mix with the rows read before them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "dataset/field.h"
#include "tabletest.h"

namespace {

class TableReadInOneState : public TableTest {};

// More rows than MariaDB's table reads in one statement. The first and the last row swap
// their names, in one statement, again and again while the table opens: in any one state of
// the table their names differ.
TEST_P(TableReadInOneState, WhileAnotherClientChangesTheRows) {
  if (Database().Engine() == TestEngine::SQLite) {
    GTEST_SKIP() << "the file takes one writer, whose lock keeps the reader waiting";
  }
  constexpr int kRows = 100;
  Database().AddRecord(QStringLiteral("first"), QByteArray(1000, 'p'));
  for (int i = 2; i < kRows; ++i) {
    Database().AddRecord(QStringLiteral("r%1").arg(i), QByteArray(1000, char(i)));
  }
  Database().AddRecord(QStringLiteral("last"), QByteArray(1000, 'q'));
  std::atomic<bool> done = false;
  std::thread other([&] {
    while (!done) {
      Database().Execute(QStringLiteral(
          "UPDATE jpegpic SET PicName = CASE WHEN PicName = 'first' THEN 'last' ELSE 'first' "
          "END WHERE PicName IN ('first', 'last')"));
    }
  });
  int mixed = 0;
  for (int open = 0; open < 20; ++open) {
    table->Open();
    const Field& name = table->FieldByName(QStringLiteral("PicName"));
    const QString first = table->StoredValue(0, name).toString();
    const QString last = table->StoredValue(kRows - 1, name).toString();
    mixed += first == last;
    if (table->RecordCount() != kRows) ++mixed;
    table->Close();
  }
  done = true;
  other.join();
  EXPECT_EQ(mixed, 0);
}

PIXHOLD_ON_EVERY_ENGINE(TableReadInOneState);

}  // namespace
