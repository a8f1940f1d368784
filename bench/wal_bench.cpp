// The size of SQLite's write-ahead log while the picture table posts batches of pictures, with
// Refresh between the batches and, for comparison, without. Prints one table and the goal:
// with Refresh between, the log stays within 1.5 x what one batch puts into it.
//   build/test/bench/pixhold-wal-bench
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "benchtable.h"
#include "dataset/adoquery.h"
#include "dataset/field.h"
#include "odbc/odbcconnection.h"
#include "odbc/odbcstatement.h"

namespace {

constexpr int kBatches = 3;
constexpr int kPostsPerBatch = 300;  // of about 30 KB each (BenchTable::Picture)
constexpr double kGoal = 1.5;

double Megabytes(qint64 bytes) { return static_cast<double>(bytes) / 1e6; }

qint64 LogBytes() { return QFileInfo(BenchTable::SqliteFile(0) + QStringLiteral("-wal")).size(); }

// The picture table over an empty table with an empty log.
std::unique_ptr<TADOQuery> OpenEmptyTable() {
  {
    OdbcConnection connection(QStringLiteral("DSN=") +
                              BenchTable::DataSourceName(BenchTable::Engine::SQLite, 0));
    OdbcStatement(connection).Execute(QStringLiteral("DELETE FROM jpegpic"));
    OdbcStatement(connection).ExecuteThrough(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  }
  auto table = std::make_unique<TADOQuery>(QStringLiteral("ADOTAble1"));
  table->SetSQL(QString::fromLatin1(BenchTable::kSql));
  table->SetConnectionString(BenchTable::ConnectionString(BenchTable::Engine::SQLite, 0));
  table->Open();
  return table;
}

// Posts the batches and prints a line for each; returns the log after each batch, in bytes.
std::vector<qint64> RunBatches(bool refreshBetween) {
  std::unique_ptr<TADOQuery> table = OpenEmptyTable();
  std::vector<qint64> logs;
  for (int batch = 1; batch <= kBatches; ++batch) {
    qint64 posted = 0;
    for (int i = 0; i < kPostsPerBatch; ++i) {
      const QByteArray picture = BenchTable::Picture(i);
      table->Insert();
      table->FieldByName(QStringLiteral("PicName")).SetAsString(QStringLiteral("b%1").arg(batch));
      table->FieldByName(QStringLiteral("Pic")).SetAsBytes(picture);
      table->Post();
      posted += picture.size();
    }
    logs.push_back(LogBytes());
    double refreshMs = 0;
    if (refreshBetween) {
      QElapsedTimer timer;
      timer.start();
      table->Refresh();
      refreshMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    std::printf("%-15s %5d %9.1f %12.1f %14.1f %10.1f\n",
                refreshBetween ? "Refresh between" : "no Refresh", batch, Megabytes(posted),
                Megabytes(logs.back()), Megabytes(LogBytes()), refreshMs);
  }
  return logs;
}

}  // namespace

int main() {
  std::printf("%d batches of %d posts of about 30 KB pictures into an empty SQLite table (WAL)\n",
              kBatches, kPostsPerBatch);
  std::printf("%-15s %5s %9s %12s %14s %10s\n", "", "batch", "posted", "log after", "log after",
              "Refresh");
  std::printf("%-15s %5s %9s %12s %14s %10s\n", "", "", "MB", "posts MB", "Refresh MB", "ms");
  // One batch's share of the log: what the first batch puts into the empty log.
  const qint64 oneBatch = RunBatches(false).front();
  const std::vector<qint64> logs = RunBatches(true);
  const qint64 largest = *std::max_element(logs.begin(), logs.end());
  const bool met = static_cast<double>(largest) <= kGoal * static_cast<double>(oneBatch);
  std::printf(
      "Goal: with Refresh between, the largest log (%.1f MB) <= %.1f x one batch's log (%.1f "
      "MB): %s\n",
      Megabytes(largest), kGoal, Megabytes(oneBatch), met ? "met" : "MISSED");
  return 0;
}
