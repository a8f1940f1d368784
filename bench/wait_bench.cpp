// The window's thread waiting for the table's worker, on a local SQLite table, with the
// window's own wait (WaitingBox::WaitForTable) against the goals:
// - the hand-over: the time of one rename and Post with the window's wait, against the same
//   with the table blocking plainly (and, from an earlier build, with no worker at all:
//   RenamePost/SQLite of pixhold_bench);
// - while another connection holds the database's write lock for 10 s under a Post: when the
//   waiting box shows (goal: within 1.1 s) and the longest the window's thread went without
//   running its timers (goal: at most 50 ms), the store once the lock goes.
//   build/test/bench/pixhold-wait-bench      (QT_QPA_PLATFORM=offscreen without a display)
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "benchtable.h"
#include "controls/waitingbox.h"
#include "dataset/adoquery.h"
#include "dataset/field.h"
#include "odbc/odbcconnection.h"
#include "odbc/odbcstatement.h"

namespace {

constexpr int kPosts = 2000;
constexpr int kLockMs = 10000;
constexpr double kHandOverGoalMs = 0.1;
constexpr qint64 kBoxGoalMs = 1100;
constexpr qint64 kStallGoalMs = 50;

void Rename(TADOQuery& table, int round) {
  table.Edit();
  table.FieldByName(QStringLiteral("PicName")).SetAsString(QStringLiteral("p%1").arg(round));
}

// Milliseconds per rename and Post.
double PostMs(TADOQuery& table) {
  for (int round = 0; round < 50; ++round) {  // warm-up
    Rename(table, round);
    table.Post();
  }
  QElapsedTimer timer;
  timer.start();
  for (int round = 0; round < kPosts; ++round) {
    Rename(table, round);
    table.Post();
  }
  return double(timer.nsecsElapsed()) / 1e6 / kPosts;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QString dataSource = BenchTable::DataSourceName(BenchTable::Engine::SQLite, 200);
  std::unique_ptr<TADOQuery> table = BenchTable::OpenedTable(dataSource);

  const double plain = PostMs(*table);
  table->Wait = [](TableWait& wait) { WaitingBox::WaitForTable(wait, nullptr); };
  const double window = PostMs(*table);
  std::printf("Post, plain wait:        %8.3f ms\n", plain);
  std::printf("Post, the window's wait: %8.3f ms  (hand-over %+.3f ms; goal <= %.1f ms)\n", window,
              window - plain, kHandOverGoalMs);

  // Another connection holds the write lock; the Post waits for it up to the time-out.
  table->Close();
  table->SetCommandTimeout(30);
  table->Open();
  OdbcConnection holder(QStringLiteral("DSN=") + dataSource);
  holder.SetAutoCommit(false);
  OdbcStatement(holder).Execute(QStringLiteral("UPDATE jpegpic SET PicName = PicName"));
  std::thread letGo([&holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(kLockMs));
    holder.Rollback();
  });
  QElapsedTimer waited;
  qint64 boxAt = -1;
  qint64 lastTick = 0;
  qint64 longestStall = 0;
  QTimer tick;
  tick.callOnTimeout([&] {
    const qint64 now = waited.elapsed();
    longestStall = std::max(longestStall, now - lastTick);
    lastTick = now;
    if (boxAt < 0 && QApplication::activeModalWidget() != nullptr) boxAt = now;
  });
  tick.start(5);
  Rename(*table, -1);
  waited.start();
  table->Post();
  const qint64 total = waited.elapsed();
  letGo.join();
  std::printf(
      "Post held %d ms by a lock: stored after %lld ms, box after %lld ms (goal <= %lld),"
      " longest stall %lld ms (goal <= %lld)\n",
      kLockMs, static_cast<long long>(total), static_cast<long long>(boxAt),
      static_cast<long long>(kBoxGoalMs), static_cast<long long>(longestStall),
      static_cast<long long>(kStallGoalMs));
  const bool met = window - plain <= kHandOverGoalMs && boxAt >= 0 && boxAt <= kBoxGoalMs &&
                   longestStall <= kStallGoalMs;
  std::printf("%s\n", met ? "goals met" : "GOALS MISSED");
  return met ? 0 : 1;
}
