// The cancel timer against SQLite's driver, which takes the query time-out but does not act on
// it while a statement runs: a statement over its time is cancelled, a connection kept busy
// longer than the time-out by many short statements loses none of them, and no call that fails
// leaves the timer watching its statement.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "odbc/odbccanceltimer.h"
#include "odbc/odbcconnection.h"
#include "odbc/odbcerror.h"
#include "odbc/odbcstatement.h"
#include "testdatabase.h"

namespace {

// Rows 1..n of a recursive count; a count that would run for many minutes stands for a
// statement that never ends.
QString CountTo(qint64 n) {
  return QStringLiteral(
             "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) ")
      .arg(n);
}
const QString kEndless = CountTo(100'000'000'000) + QStringLiteral("SELECT count(*) FROM c");

class CancelTimer : public ::testing::Test {
 protected:
  void SetUp() override {
    database_ = std::make_unique<TestDatabase>(TestEngine::SQLite);
    connection_ = std::make_unique<OdbcConnection>(QStringLiteral("DSN=mysql_test"));
  }

  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<OdbcConnection> connection_;
};

// On its own: the statement armed last is cancelled when its time is up, and one disarmed in
// time runs on.
TEST_F(CancelTimer, CancelsTheStatementArmedWhenItsTimeIsUp) {
  OdbcCancelTimer timer(1);
  OdbcStatement endless(*connection_);
  timer.Arm(endless);
  EXPECT_THROW(endless.ExecuteThrough(kEndless), EOdbcError);
  EXPECT_FALSE(timer.Watches(endless));

  OdbcStatement shortOne(*connection_);
  timer.Arm(shortOne);
  timer.Disarm(shortOne);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  shortOne.Execute(CountTo(3) + QStringLiteral("SELECT x FROM c"));
  int rows = 0;
  while (shortOne.Fetch()) ++rows;
  EXPECT_EQ(rows, 3);
}

// Statements that each end well within the time-out, one after another for more than twice
// as long on one statement of the connection: every one reads its result in full.
TEST_F(CancelTimer, ManyShortStatementsOverALongerBusyTimeCancelNone) {
  connection_->LimitStatementTime(1, true);
  OdbcStatement statement(*connection_);
  const QString rows = CountTo(2000) + QStringLiteral("SELECT x FROM c");
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  int statements = 0;
  while (std::chrono::steady_clock::now() < end) {
    statement.Execute(rows);
    int read = 0;
    while (statement.Fetch()) ++read;
    ASSERT_EQ(read, 2000) << "statement " << statements;
    ++statements;
  }
  EXPECT_GT(statements, 10);
  // The same timer cancels what does outlast it.
  OdbcStatement endless(*connection_);
  EXPECT_THROW(endless.ExecuteThrough(kEndless), EOdbcError);
}

// A call on a statement of a connection with the timer, and whether the timer watches the
// statement once the call has ended (by return or by throw).
struct TimedCall {
  const char* name;
  std::function<void(OdbcStatement&)> call;
  bool watchedAfter;
};

void PrintTo(const TimedCall& row, std::ostream* out) { *out << row.name; }

class CancelTimerAfterACall : public CancelTimer,
                              public ::testing::WithParamInterface<TimedCall> {};

template <class Call>
void Failing(Call call) {
  EXPECT_THROW(call(), EOdbcError);
}

// 0 - 1 in 64 bits overflows at the third row, while the result is read.
const QString kFailsAtTheThirdRow =
    CountTo(5) +
    QStringLiteral("SELECT CASE WHEN x < 3 THEN x ELSE abs(-9223372036854775807 - 1) END FROM c");

TEST_P(CancelTimerAfterACall, WatchesOnlyAResultBeingRead) {
  connection_->LimitStatementTime(30, true);
  database_->Execute(QStringLiteral("CREATE TABLE keyed (k integer PRIMARY KEY, v text)"));
  OdbcStatement statement(*connection_);
  GetParam().call(statement);
  EXPECT_EQ(connection_->CancelTimer()->Watches(statement), GetParam().watchedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, CancelTimerAfterACall,
    ::testing::Values(
        TimedCall{
            "ExecuteWithAResult",
            [](OdbcStatement& s) { s.Execute(CountTo(3) + QStringLiteral("SELECT x FROM c")); },
            true},
        TimedCall{"ResultReadToItsEnd",
                  [](OdbcStatement& s) {
                    s.Execute(CountTo(3) + QStringLiteral("SELECT x FROM c"));
                    while (s.Fetch()) {
                    }
                  },
                  false},
        TimedCall{"ExecuteWithoutAResult",
                  [](OdbcStatement& s) { s.Execute(QStringLiteral("DELETE FROM keyed")); }, false},
        TimedCall{"ExecuteFails",
                  [](OdbcStatement& s) {
                    Failing([&] { s.Execute(QStringLiteral("SELECT * FROM no_such_table")); });
                  },
                  false},
        TimedCall{"PrepareFails",
                  [](OdbcStatement& s) {
                    Failing([&] { s.Prepare(QStringLiteral("SELECT * FROM no_such_table")); });
                  },
                  false},
        TimedCall{"DescribeFails",
                  [](OdbcStatement& s) {
                    Failing([&] { (void)s.Describe(QStringLiteral("SELECT nothing FROM keyed")); });
                  },
                  false},
        TimedCall{"Describe",
                  [](OdbcStatement& s) { (void)s.Describe(QStringLiteral("SELECT v FROM keyed")); },
                  false},
        TimedCall{"FetchFails",
                  [](OdbcStatement& s) {
                    s.Execute(kFailsAtTheThirdRow);
                    EXPECT_TRUE(s.Fetch());
                    EXPECT_TRUE(s.Fetch());
                    Failing([&] { (void)s.Fetch(); });
                  },
                  false},
        TimedCall{"FetchAbsoluteFails",
                  [](OdbcStatement& s) {
                    s.Execute(CountTo(3) + QStringLiteral("SELECT x FROM c"));
                    Failing([&] { (void)s.FetchAbsolute(2); });
                  },
                  false},
        TimedCall{
            "PrimaryKeys",
            [](OdbcStatement& s) { EXPECT_EQ(s.PrimaryKeys(QStringLiteral("keyed")).size(), 1u); },
            false},
        TimedCall{"BestRowIdentifier",
                  [](OdbcStatement& s) { (void)s.BestRowIdentifier(QStringLiteral("keyed")); },
                  false}),
    [](const ::testing::TestParamInfo<TimedCall>& info) { return std::string(info.param.name); });

}  // namespace
