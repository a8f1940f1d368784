// Database faults under an open table, on a MariaDB or PostgreSQL server of the test's own or on
// the private Galera cluster: a lost connection shows first at the next write (moves stay on the
// copy); a write whose connection died on the way is settled by reading the row on a new
// connection: reported as done when the row shows it, sent once more when the row shows it was
// not and the write cannot apply twice, else reported as not stored or of unknown outcome; a
// server that refuses or does not answer is told apart from a lost connection. A write that
// waits for another session's lock ends at the time-out, on every engine and on every
// connection; run on the table's worker, the table refuses every other call meanwhile. On
// SQLite: the database file replaced or deleted under the open table.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include <cstdio>

#include "dataset/datasetmessages.h"
#include "dataset/field.h"
#include "dataset/sql/storagemessages.h"
#include "dataset/sql/tableconnection.h"
#include "heldlock.h"
#include "messageof.h"
#include "odbc/odbcconnection.h"
#include "odbc/odbcerror.h"
#include "odbc/odbcstatement.h"
#include "privateserver.h"
#include "samecontent.h"
#include "socketproxy.h"
#include "tabletest.h"
#include "testcluster.h"

#include <signal.h>

namespace {

enum class Fault {
  ConnectionKilled,  // the server ends the table's connection (KILL CONNECTION)
  IdleTimeOut,       // the server drops the idle connection after wait_timeout
  ServerKilled,      // the server process dies (SIGKILL) and comes back later
  ServerStopped,     // the server shuts down and comes back later
  // The server takes no value over max_allowed_packet (MariaDB only: PostgreSQL has no such
  // limit).
  PacketTooLarge,
  // The server's process is stopped (SIGSTOP): it keeps its connections and answers nothing
  // (MariaDB, whose driver has time-outs of its own).
  ServerFrozen,
  // On the cluster, to node 1, which the table's connection is on (the data source lists the
  // three nodes; the driver connects to the first that answers): it dies (SIGKILL) and comes
  // back later; it is cut off the others, outside the primary component, and refuses every
  // statement. (A frozen node: adoquery_frozen_test.cpp.)
  NodeKilled,
  NodeIsolated,
};

// The names in the table's copy, first to last (moves only; the table is in browse state).
QString NamesInTable(TADOQuery& table) {
  QStringList names;
  for (table.First(); !table.Eof(); table.Next()) {
    names.push_back(table.FieldByName(QStringLiteral("PicName")).AsString());
  }
  return names.join(QLatin1Char(' '));
}

bool ClusterFault(Fault fault) {
  return fault == Fault::NodeKilled || fault == Fault::NodeIsolated;
}

// The faults of a single server (the cluster's run on the cluster alone).
bool OnEngine(Fault fault, TestEngine engine) {
  if (ClusterFault(fault)) return false;
  return (fault != Fault::PacketTooLarge && fault != Fault::ServerFrozen) ||
         engine == TestEngine::MariaDB;
}

// Whether the server is down until the test starts it again.
bool ServerGoesDown(Fault fault) {
  return fault == Fault::ServerKilled || fault == Fault::ServerStopped;
}

// A table on a private server, or on the cluster, that the test may kill and restart.
class TableOnOwnServer : public TableTest {
 protected:
  void SetUp() override {
    if (OnCluster()) {
      if (!TestCluster::Unavailable().isEmpty()) {
        GTEST_SKIP() << TestCluster::Unavailable().toStdString();
      }
      cluster.emplace();
    } else {
      if (!TestDatabase::Unavailable(GetParam().engine).isEmpty()) {
        GTEST_SKIP() << TestDatabase::Unavailable(GetParam().engine).toStdString();
      }
      server.emplace(GetParam().engine);
    }
    BeforeTestDatabase();
    TableTest::SetUp();
  }
  void TearDown() override {
    TableTest::TearDown();
    server.reset();   // also names the socket of before the server again
    cluster.reset();  // and takes every node back into the cluster
  }
  // Whether the test runs on the cluster instead of a server of its own.
  [[nodiscard]] virtual bool OnCluster() const { return false; }
  // Once the server runs, before the test's database is made on it.
  virtual void BeforeTestDatabase() {}

  // The server's ids of the connections on the test database other than the test's own.
  std::vector<qint64> OtherConnections() {
    std::vector<qint64> ids;
    for (const auto& row : Database().Query(
             Database().Sql("",
                            "SELECT ID FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
                            "AND ID <> CONNECTION_ID()",
                            "SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                            "AND pid <> pg_backend_pid() AND backend_type = 'client backend'"))) {
      ids.push_back(row.at(0).toLongLong());
    }
    return ids;
  }

  void KillTableConnection() {
    const std::vector<qint64> ids = OtherConnections();
    ASSERT_EQ(ids.size(), 1u);
    Database().Execute(
        Database().Sql("", "KILL CONNECTION %1", "SELECT pg_terminate_backend(%1)").arg(ids[0]));
  }

  // Before the table opens, for the connections made from now on (the test's own connection
  // keeps what it had): a short idle time-out, or a packet limit below the picture's size.
  void PrepareFor(Fault fault) {
    if (fault == Fault::IdleTimeOut) {
      Database().Execute(Database().Sql(
          "", "SET GLOBAL wait_timeout = 1",
          "DO $$BEGIN EXECUTE format('ALTER DATABASE %I SET idle_session_timeout = 1000', "
          "current_database()); END$$"));
    }
    if (fault == Fault::PacketTooLarge) {
      Database().Execute(QStringLiteral("SET GLOBAL max_allowed_packet = 1048576"));
    }
  }

  void Cause(Fault fault) {
    switch (fault) {
      case Fault::ConnectionKilled:
        KillTableConnection();
        break;
      case Fault::IdleTimeOut: {
        QElapsedTimer waited;
        waited.start();
        while (!OtherConnections().empty() && waited.elapsed() < 30000) {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(OtherConnections().empty()) << "the server kept the idle connection";
        break;
      }
      case Fault::ServerKilled:
        server->Kill();
        break;
      case Fault::ServerStopped:
        server->Stop();
        break;
      case Fault::PacketTooLarge:
        break;  // the write itself meets it
      case Fault::ServerFrozen:
        server->Freeze();
        break;
      case Fault::NodeKilled:
        cluster->Kill(1);
        Database().Disconnect();  // the test's own connection goes on to the next node too
        break;
      case Fault::NodeIsolated:
        cluster->Isolate(1);
        break;
    }
  }

  // Takes a frozen server back, or an isolated node once it caught up.
  void Undo(Fault fault) {
    if (fault == Fault::ServerFrozen) server->Thaw();
    if (fault == Fault::NodeIsolated) cluster->Rejoin(1);
  }

  void BringServerBack() {
    server->Kill();  // tidies up after a crash caused from another thread
    server->Restart();
    Database().Disconnect();
  }

  std::optional<PrivateServer> server;
  std::optional<TestCluster> cluster;
};

// Every row on MariaDB alone: cases of its driver's options and its protocol.
template <class Cases>
std::vector<EngineRow> OnMariaDb(const Cases& cases) {
  return OnEveryEngine(
      cases, [](TestEngine engine, const auto&) { return engine == TestEngine::MariaDB; });
}

// Every row on both server engines, but for faults that one of them cannot have.
template <class Cases>
std::vector<EngineRow> OnServers(const Cases& cases) {
  return OnEveryEngine(cases, [](TestEngine engine, const auto& row) {
    return engine != TestEngine::SQLite && OnEngine(row.fault, engine);
  });
}

// The rows of the cluster's faults, on MariaDB.
template <class Cases>
std::vector<EngineRow> OnCluster(const Cases& cases) {
  return OnEveryEngine(cases, [](TestEngine engine, const auto& row) {
    return engine == TestEngine::MariaDB && ClusterFault(row.fault);
  });
}

struct LostConnectionCase {
  const char* name;
  Fault fault;
  const char* before;       // steps before the fault
  const char* step;         // the step that meets it
  const char* tableAfter;   // the table's names once the step succeeded
  const char* storedAfter;  // the stored names, in id order
};

// Another client renames r2 to "theirs" before each fault; the table sees it only on Refresh.
const LostConnectionCase kLostConnectionCases[] = {
    {"ConnectionKilledThenPost", Fault::ConnectionKilled, "Edit Name=mine", "Post", "mine r2",
     "mine theirs"},
    {"IdleTimeOutThenPost", Fault::IdleTimeOut, "Edit Name=mine", "Post", "mine r2", "mine theirs"},
    {"ServerKilledThenPost", Fault::ServerKilled, "Edit Name=mine", "Post", "mine r2",
     "mine theirs"},
    {"ServerStoppedThenPost", Fault::ServerStopped, "Edit Name=mine", "Post", "mine r2",
     "mine theirs"},
    {"ServerKilledThenPostOfInsert", Fault::ServerKilled, "Insert Name=mine", "Post", "mine r1 r2",
     "r1 theirs mine"},
    {"ServerKilledThenNextPosts", Fault::ServerKilled, "Edit Name=mine", "Next", "mine r2",
     "mine theirs"},
    {"ConnectionKilledThenDelete", Fault::ConnectionKilled, "", "Delete", "r2", "theirs"},
    {"ServerKilledThenDelete", Fault::ServerKilled, "", "Delete", "r2", "theirs"},
    {"ConnectionKilledThenRefresh", Fault::ConnectionKilled, "", "Refresh", "r1 theirs",
     "r1 theirs"},
    {"IdleTimeOutThenRefresh", Fault::IdleTimeOut, "", "Refresh", "r1 theirs", "r1 theirs"},
    {"ServerKilledThenRefresh", Fault::ServerKilled, "", "Refresh", "r1 theirs", "r1 theirs"},
    // The next node of the list takes over at once.
    {"NodeKilledThenPost", Fault::NodeKilled, "Edit Name=mine", "Post", "mine r2", "mine theirs"},
    {"NodeKilledThenPostOfInsert", Fault::NodeKilled, "Insert Name=mine", "Post", "mine r1 r2",
     "r1 theirs mine"},
    {"NodeKilledThenDelete", Fault::NodeKilled, "", "Delete", "r2", "theirs"},
    {"NodeKilledThenRefresh", Fault::NodeKilled, "", "Refresh", "r1 theirs", "r1 theirs"},
};

class TableAfterLostConnection : public TableOnOwnServer {
 protected:
  [[nodiscard]] const LostConnectionCase& Case() const {
    return kLostConnectionCases[GetParam().row];
  }
  [[nodiscard]] bool OnCluster() const override { return ClusterFault(Case().fault); }
};

// The step runs on a new connection: at once when the server is still there (a write finds its
// row not stored and is sent again; a new record not found is the user's to post again), else
// after an error and the server's return. While the server is down, a write's row cannot be
// read, so its outcome is unknown; a read gives the driver's own error.
TEST_P(TableAfterLostConnection, StepSucceedsOnANewConnection) {
  AddRecords(2);
  PrepareFor(Case().fault);
  table->Open();
  RunAll(*table, Case().before);
  Database().Execute(QStringLiteral("UPDATE jpegpic SET PicName = 'theirs' WHERE PicName = 'r2'"));
  Cause(Case().fault);
  if (ServerGoesDown(Case().fault)) {
    const DataSetState state = table->State();
    const QString name = CurrentName();
    try {
      RunStep(*table, QString::fromUtf8(Case().step));
      ADD_FAILURE() << "the step succeeded without a server";
    } catch (const EOdbcError& error) {
      const bool read = QLatin1String(Case().step) == QLatin1String("Refresh");
      EXPECT_EQ(error.Message().startsWith(StorageMessages::kWriteOutcomeUnknown), !read)
          << error.Message().toStdString();
      EXPECT_FALSE(error.SqlState().isEmpty());
    }
    EXPECT_EQ(table->State(), state);
    EXPECT_EQ(CurrentName(), name);
    EXPECT_EQ(table->RecordCount(), 2);
    BringServerBack();
  } else if (QLatin1String(Case().before).startsWith(QLatin1String("Insert"))) {
    // The new record is not found on the new connection, so the user hears that it was not
    // stored and posts it again (an insert cannot be told apart from another one like it).
    const QString failure = MessageOf([&] { RunStep(*table, QString::fromUtf8(Case().step)); });
    EXPECT_EQ(failure.section(QLatin1Char('\n'), 0, 0), StorageMessages::kWriteNotStored);
    EXPECT_EQ(table->State(), DataSetState::dsInsert);
    EXPECT_EQ(CurrentName(), QStringLiteral("mine"));
  }
  RunStep(*table, QString::fromUtf8(Case().step));
  EXPECT_EQ(table->State(), DataSetState::dsBrowse);
  EXPECT_EQ(NamesInTable(*table), QString::fromUtf8(Case().tableAfter));
  EXPECT_EQ(StoredNames().join(QLatin1Char(' ')), QString::fromUtf8(Case().storedAfter));
  if (Case().fault == Fault::NodeKilled) {
    cluster->Restart(1);
    EXPECT_EQ(TestCluster::NamesOnNode(1), QString::fromUtf8(Case().storedAfter))
        << "the node came back without what the others stored meanwhile";
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, TableAfterLostConnection,
                         ::testing::ValuesIn(OnServers(kLostConnectionCases)), EngineRowName);
INSTANTIATE_TEST_SUITE_P(Galera, TableAfterLostConnection,
                         ::testing::ValuesIn(OnCluster(kLostConnectionCases)), EngineRowName);

struct UnansweredCase {
  const char* name;
  Fault fault;         // ServerFrozen or NodeIsolated
  const char* before;  // steps before the fault
  const char* write;   // meets the fault
  const char* stored;  // the stored names, in id order, once the write went through after all
};

const UnansweredCase kUnansweredCases[] = {
    {"ServerFrozenThenPost", Fault::ServerFrozen, "Edit Name=mine", "Post", "mine r2"},
    {"NodeIsolatedThenPost", Fault::NodeIsolated, "Edit Name=mine", "Post", "mine r2"},
    {"NodeIsolatedThenPostOfInsert", Fault::NodeIsolated, "Insert Name=mine", "Post", "r1 r2 mine"},
    {"NodeIsolatedThenDelete", Fault::NodeIsolated, "", "Delete", "r2"},
};

// A command time-out short enough for a test to wait for.
constexpr int kShortTimeOut = 2;

// The text of a cluster node's refusal while it is outside the primary component.
const QString kNodeNotPrepared = QStringLiteral("WSREP has not yet prepared node");

class TableMeetingUnansweringServer : public TableOnOwnServer {
 protected:
  [[nodiscard]] const UnansweredCase& Case() const { return kUnansweredCases[GetParam().row]; }
  [[nodiscard]] bool OnCluster() const override { return ClusterFault(Case().fault); }
};

// A node outside the primary component refuses the write: nothing was done, so the user hears
// the refusal, keeps the record and the connection, and the write goes through once the node
// is back. A frozen server keeps the write waiting until the time-out, never longer, and the
// user hears whether the change may have been stored.
TEST_P(TableMeetingUnansweringServer, WriteEndsAndSaysWhatIsKnown) {
  const bool refused = Case().fault == Fault::NodeIsolated;
  AddRecords(2);
  table->SetCommandTimeout(kShortTimeOut);
  table->Open();
  RunAll(*table, Case().before);
  const std::vector<qint64> connections = OtherConnections();
  const DataSetState state = table->State();
  const QString name = CurrentName();
  Cause(Case().fault);
  // Thaws a frozen server after a minute at most, should the write wait for it.
  std::atomic<bool> answered = false;
  std::atomic<bool> thawedFirst = false;
  std::thread watchdog([&] {
    if (refused) return;
    for (int i = 0; i < 600 && !answered; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (answered) return;
    thawedFirst = true;
    Undo(Case().fault);
  });
  const QString failure = MessageOf([&] { RunStep(*table, QString::fromUtf8(Case().write)); });
  answered = true;
  watchdog.join();
  EXPECT_FALSE(thawedFirst) << "the write waited as long as the server was frozen";
  if (refused) {
    EXPECT_TRUE(failure.contains(kNodeNotPrepared)) << failure.toStdString();
    EXPECT_FALSE(failure.startsWith(StorageMessages::kWriteOutcomeUnknown));
  } else {
    // The link found dead before anything was sent, the driver's own error on connecting anew;
    // the change sent, not known whether stored.
    EXPECT_TRUE(failure.contains(QLatin1String("Lost connection")) ||
                failure.startsWith(StorageMessages::kWriteOutcomeUnknown))
        << failure.toStdString();
  }
  EXPECT_EQ(table->State(), state);
  EXPECT_EQ(CurrentName(), name);
  EXPECT_EQ(table->RecordCount(), 2);
  if (!thawedFirst) Undo(Case().fault);
  if (refused) {
    EXPECT_EQ(StoredNames().join(QLatin1Char(' ')), QStringLiteral("r1 r2"));
    EXPECT_EQ(OtherConnections(), connections) << "the table dropped its connection";
  } else {
    // Stored or not, the record is read again and written once more.
    RunAll(*table, "Cancel Refresh");
    RunAll(*table, Case().before);
  }
  EXPECT_EQ(MessageOf([&] { RunStep(*table, QString::fromUtf8(Case().write)); }), QString());
  EXPECT_EQ(StoredNames().join(QLatin1Char(' ')), QString::fromUtf8(Case().stored));
}

INSTANTIATE_TEST_SUITE_P(MariaDB, TableMeetingUnansweringServer,
                         ::testing::ValuesIn(OnServers(kUnansweredCases)), EngineRowName);
INSTANTIATE_TEST_SUITE_P(Galera, TableMeetingUnansweringServer,
                         ::testing::ValuesIn(OnCluster(kUnansweredCases)), EngineRowName);

struct NamedRow {
  const char* name;
};

// A frozen server takes the connection but never greets it: opening ends at the connect
// time-out, also on the first connection, which is made before the engine is known.
class TableOpeningOnFrozenServer : public TableOnOwnServer {};

TEST_P(TableOpeningOnFrozenServer, OpenEndsAndTheTableStaysClosed) {
  AddRecords(1);
  table->SetCommandTimeout(kShortTimeOut);
  server->Freeze();
  std::atomic<bool> answered = false;
  std::atomic<bool> thawedFirst = false;
  std::thread watchdog([&] {
    for (int i = 0; i < 600 && !answered; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (answered) return;
    thawedFirst = true;
    server->Thaw();
  });
  const QString failure = MessageOf([&] { table->Open(); });
  answered = true;
  watchdog.join();
  if (!thawedFirst) server->Thaw();
  EXPECT_FALSE(thawedFirst) << "the open waited as long as the server was frozen";
  EXPECT_FALSE(failure.isEmpty());
  EXPECT_FALSE(table->Active());
}

const NamedRow kServerFrozen[] = {{"ServerFrozen"}};

INSTANTIATE_TEST_SUITE_P(MariaDB, TableOpeningOnFrozenServer,
                         ::testing::ValuesIn(OnMariaDb(kServerFrozen)), EngineRowName);

// Another connection's lock on the row r1 (on SQLite, where locks cover the database: its write
// lock).
const QString kLockOnR1 =
    QStringLiteral("UPDATE jpegpic SET PicName = PicName WHERE PicName = 'r1'");

struct BlockedWriteCase {
  const char* name;
  std::optional<Fault> fault;  // what became of the table's first connection meanwhile
  const char* before;          // steps on r1 before the fault
  const char* write;           // meets the lock
  DataSetState left;           // the state the failed write leaves
  const char* storedAfter;     // the stored names once the write went through after all
};

const BlockedWriteCase kBlockedWriteCases[] = {
    {"PostOnFirstConnection", std::nullopt, "Edit Name=mine", "Post", DataSetState::dsEdit,
     "mine r2"},
    {"DeleteOnFirstConnection", std::nullopt, "", "Delete", DataSetState::dsBrowse, "r2"},
    {"ConnectionKilledThenPost", Fault::ConnectionKilled, "Edit Name=mine", "Post",
     DataSetState::dsEdit, "mine r2"},
    {"ServerRestartedThenPost", Fault::ServerStopped, "Edit Name=mine", "Post",
     DataSetState::dsEdit, "mine r2"},
    {"ServerKilledThenDelete", Fault::ServerKilled, "", "Delete", DataSetState::dsBrowse, "r2"},
};

// A server of the test's own only where the case loses the connection.
class TableWriteBlockedByALock : public TableOnOwnServer {
 protected:
  void SetUp() override {
    if (Case().fault) {
      TableOnOwnServer::SetUp();
    } else {
      TableTest::SetUp();
    }
  }
  [[nodiscard]] static const BlockedWriteCase& Case() { return kBlockedWriteCases[GetParam().row]; }
  // The table's connection is lost and, where the server went down, the server back.
  void LoseConnection() {
    if (!Case().fault) return;
    Cause(*Case().fault);
    if (ServerGoesDown(*Case().fault)) BringServerBack();
  }
};

// Every statement runs under the command time-out, on a renewed connection too: a write that
// waits for another session's lock ends with the time-out error, the record kept for another
// try, which goes through once the lock is gone.
TEST_P(TableWriteBlockedByALock, EndsAtTheCommandTimeOut) {
  AddRecords(2);
  table->SetCommandTimeout(2);
  table->Open();
  while (CurrentName() != QLatin1String("r1") && !table->Eof()) table->Next();
  RunAll(*table, Case().before);
  LoseConnection();
  HeldLock lock(kLockOnR1);
  QElapsedTimer waited;
  waited.start();
  const QString failure = MessageOf([&] { RunStep(*table, QString::fromUtf8(Case().write)); });
  EXPECT_TRUE(lock.Release()) << "the write waited for the lock to go";
  EXPECT_TRUE(failure.contains(Database().Sql("database is locked", "max_statement_time exceeded",
                                              "canceling statement due to statement timeout")))
      << "after " << waited.elapsed() << " ms: " << failure.toStdString();
  EXPECT_EQ(table->State(), Case().left);
  EXPECT_EQ(StoredNames().join(QLatin1Char(' ')), QStringLiteral("r1 r2"));
  RunStep(*table, QString::fromUtf8(Case().write));
  EXPECT_EQ(StoredNames().join(QLatin1Char(' ')), QString::fromUtf8(Case().storedAfter));
}

INSTANTIATE_TEST_SUITE_P(Engines, TableWriteBlockedByALock,
                         ::testing::ValuesIn(OnEveryEngine(kBlockedWriteCases,
                                                           [](TestEngine engine, const auto& row) {
                                                             return engine != TestEngine::SQLite ||
                                                                    !row.fault;
                                                           })),
                         EngineRowName);

// SQLite's driver waits for a lock as long as its data source's Timeout says: one longer than
// the command time-out does not outlast that, and a shorter one is kept.
struct OwnLockWaitCase {
  const char* name;
  const QString* dataSource;
  int commandTimeout;
};

const OwnLockWaitCase kOwnLockWaitCases[] = {
    {"LongerThanTheCommandTimeOut", &TestDatabase::kLongLockWaitDataSource, 2},
    {"ShorterThanTheCommandTimeOut", &TestDatabase::kShortLockWaitDataSource, 30},
};

class TableUnderOwnLockWait : public TableTest {};

TEST_P(TableUnderOwnLockWait, EndsAtTheShorterOfTheTwo) {
  const OwnLockWaitCase& row = kOwnLockWaitCases[GetParam().row];
  AddRecords(2);
  table->SetConnectionString(QStringLiteral("Provider=MSDASQL.1;Data Source=") + *row.dataSource);
  table->SetCommandTimeout(row.commandTimeout);
  table->Open();
  RunAll(*table, "Edit Name=mine");
  HeldLock lock(kLockOnR1);
  QElapsedTimer waited;
  waited.start();
  const QString failure = MessageOf([&] { table->Post(); });
  const qint64 milliseconds = waited.elapsed();
  EXPECT_TRUE(lock.Release()) << "the write waited for the lock to go";
  EXPECT_TRUE(failure.contains(QStringLiteral("database is locked"))) << failure.toStdString();
  // The longer of the two limits would be 20 s here (the lock's own longest hold) or 30 s.
  EXPECT_LT(milliseconds, std::min(row.commandTimeout, 5) * 1000 + 2000);
  EXPECT_EQ(StoredNames().join(QLatin1Char(' ')), QStringLiteral("r1 r2"));
}

INSTANTIATE_TEST_SUITE_P(SQLite, TableUnderOwnLockWait,
                         ::testing::ValuesIn(OnEveryEngine(kOwnLockWaitCases,
                                                           [](TestEngine engine, const auto&) {
                                                             return engine == TestEngine::SQLite;
                                                           })),
                         EngineRowName);

// Post's write run on the table's worker, waited for through Wait as the window waits, while it
// waits for another connection's lock: meanwhile every call that would reach the database or
// change the table is refused, the record being stored still reads; the post then ends on the
// caller's thread as it would in place: stored once the lock goes, or the time-out's failure with
// the record kept for another try.
struct PostElsewhereCase {
  const char* name;
  bool letGo;  // the lock goes while the write waits, else it outlasts the time-out
};

const PostElsewhereCase kPostElsewhereCases[] = {{"LockLetGoMeanwhile", true},
                                                 {"LockOutlastingTheTimeOut", false}};

class TablePostingElsewhere : public TableTest {};

TEST_P(TablePostingElsewhere, RefusesEverythingElseUntilThePostEnds) {
  const PostElsewhereCase& row = kPostElsewhereCases[GetParam().row];
  AddRecords(2);
  table->SetCommandTimeout(2);
  table->Open();
  RunAll(*table, "Edit Name=mine");
  std::optional<HeldLock> lock(std::in_place, kLockOnR1);
  const QString refused = QStringLiteral("ADOTAble1: ") + DataSetMessages::kStoring;
  bool ranElsewhere = false;
  table->Wait = [&](TableWait& wait) {
    EXPECT_EQ(wait.What(), TableWork::Storing);
    // The lock holds the write on the worker while this thread goes on.
    ranElsewhere = !wait.Finished();
    EXPECT_TRUE(table->Busy());
    for (const char* step : {"Next", "Prior", "First", "Last", "@2", "Insert", "Post", "Cancel",
                             "Delete", "Refresh", "Name=other"}) {
      EXPECT_EQ(MessageOf([&] { RunStep(*table, QString::fromUtf8(step)); }), refused) << step;
    }
    // A picture read from where the rows left it (SQLite's snapshot, MariaDB's driver); the
    // rows read from PostgreSQL hold their own.
    const QString pictureRead = Database().Engine() == TestEngine::PostgreSQL ? QString() : refused;
    Field& picture = table->FieldByName(QStringLiteral("Pic"));
    EXPECT_EQ(MessageOf([&] { (void)table->StoredValue(1, picture); }), pictureRead);
    EXPECT_EQ(MessageOf([&] { (void)table->RecordValue(1, picture); }), pictureRead);
    EXPECT_EQ(MessageOf([&] { (void)table->OpenFiles(); }), refused);
    EXPECT_EQ(MessageOf([&] { table->Close(); }), refused);
    EXPECT_EQ(table->FieldByName(QStringLiteral("PicName")).AsString(), QStringLiteral("mine"));
    EXPECT_EQ(table->RecordValue(0, table->FieldByName(QStringLiteral("PicName"))).toString(),
              QStringLiteral("mine"));
    if (row.letGo) lock.reset();
  };
  const QString failure = MessageOf([&] { table->Post(); });
  EXPECT_TRUE(ranElsewhere);
  EXPECT_FALSE(table->Busy());
  EXPECT_TRUE(table->Active());
  if (row.letGo) {
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(table->State(), DataSetState::dsBrowse);
    EXPECT_EQ(StoredNames().join(QLatin1Char(' ')), QStringLiteral("mine r2"));
    return;
  }
  EXPECT_TRUE(failure.contains(Database().Sql("database is locked", "max_statement_time exceeded",
                                              "canceling statement due to statement timeout")))
      << failure.toStdString();
  EXPECT_EQ(table->State(), DataSetState::dsEdit);
  lock.reset();
  EXPECT_EQ(StoredNames().join(QLatin1Char(' ')), QStringLiteral("r1 r2"));
  table->Wait = nullptr;
  table->Post();
  EXPECT_EQ(StoredNames().join(QLatin1Char(' ')), QStringLiteral("mine r2"));
}

PIXHOLD_ON_EVERY_ENGINE(TablePostingElsewhere, kPostElsewhereCases);

QByteArray Picture(qsizetype size, int seed) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i) bytes[i] = char((i * 31 + seed + i / 4093) % 256);
  return bytes;
}

// The pictures stay where the driver holds the result: moving on reads them from there, with
// the server gone and after the table went on to a new connection.
class TableKeepsItsResult : public TableOnOwnServer {};

TEST_P(TableKeepsItsResult, PicturesAreReadWithoutTheServer) {
  AddRecords(2);
  const QByteArray pictures[] = {Picture(3000, 1), Picture(5000, 2)};
  Database().Execute(QStringLiteral("UPDATE jpegpic SET Pic = ? WHERE PicName = 'r1'"),
                     {pictures[0]});
  Database().Execute(QStringLiteral("UPDATE jpegpic SET Pic = ? WHERE PicName = 'r2'"),
                     {pictures[1]});
  table->Open();
  server->Kill();
  RunStep(*table, QStringLiteral("Next"));
  EXPECT_TRUE(SameBytes(table->FieldByName(QStringLiteral("Pic")).AsBytes(), pictures[1]));
  RunStep(*table, QStringLiteral("Prior"));
  EXPECT_TRUE(SameBytes(table->FieldByName(QStringLiteral("Pic")).AsBytes(), pictures[0]));
}

const NamedRow kServerKilled[] = {{"ServerKilled"}};

INSTANTIATE_TEST_SUITE_P(MariaDB, TableKeepsItsResult,
                         ::testing::ValuesIn(OnMariaDb(kServerKilled)), EngineRowName);

struct DataSourceOptionsCase {
  const char* name;
  const QString& dataSource;  // sets TestDatabase::kDataSourceOptions under its key
};
const DataSourceOptionsCase kDataSourceOptionsCases[] = {
    {"UnderOptions", TestDatabase::kOptionsDataSource},
    {"UnderOption", TestDatabase::kOptionDataSource},
};

// The table's connection adds the found rows to the data source's own option bits, which stay
// as they are, on its first connection, and takes out the MySQL driver's own reconnect: that one
// would put a new session under the statements of a write begun in the old one (a commit on the new
// session stores nothing, yet succeeds).
using DataSourceOptions = TableOnOwnServer;

TEST_P(DataSourceOptions, KeptWithFoundRowsAddedAndReconnectTakenOut) {
  AddRecords(1);
  const auto connections = [&] {
    return Database()
        .Query(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                              "WHERE VARIABLE_NAME = 'CONNECTIONS'"))
        .at(0)
        .at(0)
        .toLongLong();
  };
  const qint64 before = connections();
  TableConnection connection(QStringLiteral("Provider=MSDASQL.1;Data Source=") +
                                 kDataSourceOptionsCases[GetParam().row].dataSource,
                             30);
  EXPECT_EQ(connections() - before, 1) << "the settings went with a second connection";
  OdbcStatement statement(connection.Connection());
  EXPECT_NO_THROW(statement.Execute(QStringLiteral("SELECT 1; SELECT 2")))
      << "the data source's multiple statements were lost";
  statement.Execute(QStringLiteral("UPDATE jpegpic SET PicName = 'r1'"));
  EXPECT_EQ(statement.RowCount(), 1) << "a row found but left as it was counts";
  KillTableConnection();
  EXPECT_FALSE(connection.Connection().Alive()) << "the driver replaced the lost connection";
}

INSTANTIATE_TEST_SUITE_P(MariaDB, DataSourceOptions,
                         ::testing::ValuesIn(OnMariaDb(kDataSourceOptionsCases)), EngineRowName);

struct AnswerLostCase {
  const char* name;
  const char* before;      // steps before the write
  const char* write;       // reaches the server, which stores it; its answer is lost
  const char* cutText;     // a text of the write's own message (a value it binds)
  const QString* message;  // the first line of what the user hears; none: success
  const char* stored;      // the stored names afterwards, in id order
  const char* then;        // later steps, on a new connection
  const char* storedThen;
};

const AnswerLostCase kAnswerLostCases[] = {
    // The row holds the new values: stored.
    {"PostOfEdit", "Edit Name=mine", "Post", "mine", nullptr, "mine r2", "Edit Name=again Post",
     "again r2"},
    // The row is gone: deleted.
    {"Delete", "", "Delete", "r1", nullptr, "r2", "Edit Name=again Post", "again"},
    // A row of the values written may be another client's: not known.
    {"PostOfInsert", "Insert Name=mine", "Post", "mine", &StorageMessages::kWriteOutcomeUnknown,
     "r1 r2 mine", "Cancel Refresh", "r1 r2 mine"},
};

// The connections reach the server through a proxy that passes the table's write to the server
// and then cuts the connection before the server's answer comes back.
class TableLosingAnswerOfWrite : public TableOnOwnServer {
 protected:
  void BeforeTestDatabase() override {
    proxy.emplace(qEnvironmentVariable(kSocketVariable));
    qputenv(kSocketVariable, proxy->Path().toLocal8Bit());
  }

  static constexpr const char* kSocketVariable = "PIXHOLD_TEST_MARIADB_SOCKET";
  std::optional<SocketProxy> proxy;
};

// The write is stored: the row read again on a new connection says so, and a write reported as
// done is not left to be done again.
TEST_P(TableLosingAnswerOfWrite, IsSettledByReadingTheRow) {
  const AnswerLostCase& c = kAnswerLostCases[GetParam().row];
  AddRecords(2);
  table->Open();
  RunAll(*table, c.before);
  const DataSetState state = table->State();
  proxy->CutAnswerTo(c.cutText);
  const QString failure = MessageOf([&] { RunStep(*table, QString::fromUtf8(c.write)); });
  EXPECT_TRUE(proxy->Cut()) << "the connection was not cut after the write";
  EXPECT_EQ(failure.section(QLatin1Char('\n'), 0, 0),
            c.message != nullptr ? *c.message : QString());
  EXPECT_EQ(table->State(), c.message != nullptr ? state : DataSetState::dsBrowse);
  EXPECT_EQ(StoredNames().join(QLatin1Char(' ')), QString::fromUtf8(c.stored));
  RunAll(*table, c.then);
  EXPECT_EQ(StoredNames().join(QLatin1Char(' ')), QString::fromUtf8(c.storedThen));
}

INSTANTIATE_TEST_SUITE_P(MariaDB, TableLosingAnswerOfWrite,
                         ::testing::ValuesIn(OnMariaDb(kAnswerLostCases)), EngineRowName);

enum class Write { Update, Insert, Delete };

enum class PictureShown { Mine, Old, None };

// The record as the write leaves it for the user.
struct RecordLeft {
  DataSetState state;
  bool modified;
  const char* name;
  PictureShown picture;
  int records;
};

const RecordLeft kStillEditing = {DataSetState::dsEdit, true, "mine", PictureShown::Mine, 2};
const RecordLeft kStillInserting = {DataSetState::dsInsert, true, "mine", PictureShown::Mine, 2};
const RecordLeft kUpdated = {DataSetState::dsBrowse, false, "mine", PictureShown::Mine, 2};
const RecordLeft kDeleted = {DataSetState::dsBrowse, false, "r2", PictureShown::None, 1};
const RecordLeft kNotDeleted = {DataSetState::dsBrowse, false, "r1", PictureShown::Old, 2};

struct WriteInFlightCase {
  const char* name;
  Fault fault;  // ConnectionKilled or ServerKilled
  Write write;  // of "mine" with its picture over r1, as a new record, or deleting r1
  qsizetype pictureBytes;
  // The first line of what the user hears (none: the write succeeded), the record as left,
  // and how often the write reached the table's trigger.
  const QString* message;
  RecordLeft left;
  int attempts;
};

const QString* const kUnknown = &StorageMessages::kWriteOutcomeUnknown;
const QString* const kNotStored = &StorageMessages::kWriteNotStored;

const WriteInFlightCase kWriteInFlightCases[] = {
    // The row still holds what was read: the update or deletion is sent again (it finds the row
    // only while it holds those values, so it cannot apply twice).
    {"UpdateConnectionKilled", Fault::ConnectionKilled, Write::Update, 1000, nullptr, kUpdated, 2},
    {"DeleteConnectionKilled", Fault::ConnectionKilled, Write::Delete, 1000, nullptr, kDeleted, 2},
    // No row of the values written: the insert was not stored, and the user decides.
    {"InsertConnectionKilled", Fault::ConnectionKilled, Write::Insert, 1000, kNotStored,
     kStillInserting, 1},
    // The server is gone: the row cannot be read.
    {"UpdateServerKilled", Fault::ServerKilled, Write::Update, 1000, kUnknown, kStillEditing, 1},
    {"InsertServerKilled", Fault::ServerKilled, Write::Insert, 1000, kUnknown, kStillInserting, 1},
    {"LargePictureServerKilled", Fault::ServerKilled, Write::Update, 8 * 1024 * 1024, kUnknown,
     kStillEditing, 1},
};

class TableLosingWriteInFlight : public TableOnOwnServer {
 protected:
  [[nodiscard]] const WriteInFlightCase& Case() const {
    return kWriteInFlightCases[GetParam().row];
  }

  static constexpr const char* kEvents[] = {"INSERT", "UPDATE", "DELETE"};

  // Every write the table sends counts itself outside any transaction (a MyISAM table, a
  // sequence); the first one then waits there: the fault strikes while the server holds the
  // statement.
  void HoldWrites() {
    if (Database().Engine() == TestEngine::PostgreSQL) {
      Database().Execute(QStringLiteral("CREATE SEQUENCE attempts"));
      Database().Execute(
          QStringLiteral("CREATE FUNCTION hold() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                         "IF nextval('attempts') = 1 THEN PERFORM pg_sleep(60); END IF; "
                         "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END$$"));
      Database().Execute(
          QStringLiteral("CREATE TRIGGER hold BEFORE INSERT OR UPDATE OR DELETE "
                         "ON jpegpic FOR EACH ROW EXECUTE FUNCTION hold()"));
      return;
    }
    Database().Execute(QStringLiteral("CREATE TABLE attempts (n int) ENGINE=MyISAM"));
    Database().Execute(QStringLiteral("INSERT INTO attempts VALUES (0)"));
    for (const char* event : kEvents) {
      Database().Execute(QStringLiteral("CREATE TRIGGER hold_%1 BEFORE %1 ON jpegpic FOR EACH ROW "
                                        "BEGIN UPDATE attempts SET n = n + 1; "
                                        "IF (SELECT n FROM attempts) = 1 THEN DO SLEEP(60); "
                                        "END IF; END")
                             .arg(QLatin1String(event)));
    }
  }

  void ReleaseWrites() {
    if (Database().Engine() == TestEngine::PostgreSQL) {
      Database().Execute(QStringLiteral("DROP FUNCTION hold() CASCADE"));
      return;
    }
    for (const char* event : kEvents) {
      Database().Execute(QStringLiteral("DROP TRIGGER hold_%1").arg(QLatin1String(event)));
    }
  }

  [[nodiscard]] qint64 Attempts() {
    return Database()
        .Query(Database().Sql("", "SELECT n FROM attempts",
                              "SELECT CASE WHEN is_called THEN last_value ELSE 0 END "
                              "FROM attempts"))
        .at(0)
        .at(0)
        .toLongLong();
  }

  // From another thread: waits for the write to arrive, then causes the fault.
  void FaultOnArrival(Fault fault) {
    OdbcConnection watcher(QStringLiteral("DSN=mysql_test"));
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
      OdbcStatement statement(watcher);
      // The count is not to be read here: the held write keeps its table locked.
      statement.Execute(
          Database().Sql("",
                         "SELECT ID FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
                         "AND STATE = 'User sleep' AND ID <> CONNECTION_ID()",
                         "SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                         "AND wait_event = 'PgSleep' AND pid <> pg_backend_pid()"));
      if (statement.Fetch()) {
        const qint64 id = statement.Value(1, OdbcValueType::Integer).toLongLong();
        statement.CloseCursor();
        if (fault == Fault::ServerKilled) {
          // PostgreSQL writes the count of the held write's unfinished transaction to disk
          // only at its end; a checkpoint keeps it through the crash.
          const QString flush = Database().Sql("", "", "CHECKPOINT");
          if (!flush.isEmpty()) OdbcStatement(watcher).Execute(flush);
          server->Crash();
        } else {
          OdbcStatement(watcher).Execute(
              Database().Sql("", "KILL CONNECTION %1", "SELECT pg_terminate_backend(%1)").arg(id));
        }
        faulted = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::atomic<bool> faulted = false;
};

// The row read on a new connection settles the write where it can: the user hears what became
// of it, keeps the values where it was not stored, and finds the database holding one whole
// version of the row.
TEST_P(TableLosingWriteInFlight, IsSettledByReadingTheRow) {
  AddRecords(2);
  const QByteArray old = Picture(Case().pictureBytes, 1);
  const QByteArray mine = Picture(Case().pictureBytes, 2);
  Database().Execute(QStringLiteral("UPDATE jpegpic SET Pic = ? WHERE PicName = 'r1'"), {old});
  PrepareFor(Case().fault);
  table->Open();
  // Records come in the database's order, which may put the updated row last.
  while (CurrentName() != QLatin1String("r1") && !table->Eof()) table->Next();
  const Write write = Case().write;
  if (write != Write::Delete) {
    RunStep(*table, write == Write::Update ? QStringLiteral("Edit") : QStringLiteral("Insert"));
    RunStep(*table, QStringLiteral("Name=mine"));
    table->FieldByName(QStringLiteral("Pic")).SetAsBytes(mine);
  }
  HoldWrites();
  std::thread faulter([this] { FaultOnArrival(Case().fault); });
  const QString failure =
      MessageOf([&] { RunStep(*table, write == Write::Delete ? "Delete" : "Post"); });
  faulter.join();
  ASSERT_TRUE(faulted) << "the write never reached the server: " << failure.toStdString();
  const QString* message = Case().message;
  EXPECT_EQ(failure.section(QLatin1Char('\n'), 0, 0), message != nullptr ? *message : QString());
  if (message != nullptr) {
    EXPECT_NE(failure.section(QLatin1Char('\n'), 1), QString()) << "the driver's text follows";
    EXPECT_TRUE(failure.section(QLatin1Char('\n'), 0, 0).endsWith(QLatin1Char('.')))
        << "the sentence before it ends with its full stop";
  }
  // The record as the user left it.
  const RecordLeft& left = Case().left;
  EXPECT_EQ(table->State(), left.state);
  EXPECT_EQ(table->Modified(), left.modified);
  EXPECT_EQ(CurrentName(), left.name);
  const QByteArray shown[] = {mine, old, QByteArray()};
  EXPECT_TRUE(
      SameBytes(table->FieldByName(QStringLiteral("Pic")).AsBytes(), shown[int(left.picture)]));
  EXPECT_EQ(table->RecordCount(), left.records);
  if (Case().fault == Fault::ServerKilled) BringServerBack();
  EXPECT_EQ(Attempts(), Case().attempts);
  ReleaseWrites();

  RunAll(*table, "Cancel Refresh");
  // Every row is one whole version: as it was, or as this table wrote it.
  const std::map<QString, QByteArray> versions = {{QStringLiteral("r1"), old},
                                                  {QStringLiteral("r2"), QByteArray()},
                                                  {QStringLiteral("mine"), mine}};
  const auto rows =
      Database().Query(QStringLiteral("SELECT PicName, Pic FROM jpegpic ORDER BY id"));
  for (const auto& row : rows) {
    const QString name = row.at(0).toString();
    ASSERT_TRUE(versions.count(name)) << name.toStdString();
    EXPECT_TRUE(SameBytes(row.at(1).toByteArray(), versions.at(name)))
        << "the row " << name.toStdString() << " holds a mix";
  }
  const QStringList names = StoredNames();
  EXPECT_TRUE(names.contains(QStringLiteral("r2")));
  if (write == Write::Update) {
    EXPECT_NE(names.contains(QStringLiteral("r1")), names.contains(QStringLiteral("mine")))
        << "one version of the edited row";
  } else if (write == Write::Insert) {
    EXPECT_TRUE(names.contains(QStringLiteral("r1")));
  }
  EXPECT_EQ(table->RecordCount(), int(rows.size())) << "Refresh reads what was stored";
}

INSTANTIATE_TEST_SUITE_P(Servers, TableLosingWriteInFlight,
                         ::testing::ValuesIn(OnServers(kWriteInFlightCases)), EngineRowName);

// A picture over the server's packet limit goes in pieces, which the server refuses as such
// (sent whole, the statement used to lose the connection half-way): nothing is stored, the
// user hears the server's reason with the record kept, and the connection goes on.
using TableOverThePacketLimit = TableOnOwnServer;

TEST_P(TableOverThePacketLimit, PictureIsRefusedWithTheRecordKept) {
  AddRecords(1);
  PrepareFor(Fault::PacketTooLarge);
  table->Open();
  RunAll(*table, "Edit Name=mine");
  Field& pic = table->FieldByName(QStringLiteral("Pic"));
  pic.SetAsBytes(Picture(8 * 1024 * 1024, 2));
  const QString failure = MessageOf([&] { table->Post(); });
  EXPECT_TRUE(failure.contains(QLatin1String("max_allowed_packet"))) << failure.toStdString();
  EXPECT_FALSE(failure.startsWith(StorageMessages::kWriteOutcomeUnknown));
  EXPECT_EQ(table->State(), DataSetState::dsEdit);
  EXPECT_EQ(CurrentName(), QStringLiteral("mine"));
  EXPECT_EQ(StoredNames().join(QLatin1Char(' ')), QStringLiteral("r1"));
  const QByteArray small = Picture(600 * 1024, 3);
  pic.SetAsBytes(small);
  table->Post();
  EXPECT_EQ(StoredNames().join(QLatin1Char(' ')), QStringLiteral("mine"));
  EXPECT_TRUE(
      SameBytes(Database().Query(QStringLiteral("SELECT Pic FROM jpegpic")).at(0).at(0), small));
  Database().Execute(QStringLiteral("SET GLOBAL max_allowed_packet = 268435456"));
}

const NamedRow kPacketTooLarge[] = {{"PacketTooLarge"}};

INSTANTIATE_TEST_SUITE_P(MariaDB, TableOverThePacketLimit,
                         ::testing::ValuesIn(OnMariaDb(kPacketTooLarge)), EngineRowName);

enum class FileFault {
  CopiedOver,  // a backup copied over the file in place, its -wal and -shm removed
  MovedOver,   // the same backup moved over it (a new file at the path)
  Deleted,     // the file removed with its -wal and -shm
  LogRemoved,  // only its -wal and -shm removed
};

struct FileFaultCase {
  const char* name;
  bool rollbackJournal;  // the file in that mode rather than in WAL mode, as the schema has it
  FileFault fault;
  const char* before;  // steps before the fault
  const char* write;   // the write that meets it
  RecordLeft left;
};

const FileFaultCase kFileFaultCases[] = {
    {"CopiedOverThenPost", false, FileFault::CopiedOver, "Edit Name=mine", "Post", kStillEditing},
    {"CopiedOverThenPostOfInsert", false, FileFault::CopiedOver, "Insert Name=mine", "Post",
     kStillInserting},
    {"CopiedOverThenDelete", false, FileFault::CopiedOver, "", "Delete", kNotDeleted},
    {"MovedOverThenPost", false, FileFault::MovedOver, "Edit Name=mine", "Post", kStillEditing},
    {"MovedOverThenPostOfInsert", false, FileFault::MovedOver, "Insert Name=mine", "Post",
     kStillInserting},
    {"MovedOverThenDelete", false, FileFault::MovedOver, "", "Delete", kNotDeleted},
    {"DeletedThenPost", false, FileFault::Deleted, "Edit Name=mine", "Post", kStillEditing},
    {"DeletedThenPostOfInsert", false, FileFault::Deleted, "Insert Name=mine", "Post",
     kStillInserting},
    {"DeletedThenDelete", false, FileFault::Deleted, "", "Delete", kNotDeleted},
    // A post before the log goes, which only the old log holds.
    {"LogRemovedThenPost", false, FileFault::LogRemoved,
     "Next Edit Name=mine2 Post First Edit Name=mine", "Post", kStillEditing},
    {"RollbackJournalMovedOverThenPost", true, FileFault::MovedOver, "Edit Name=mine", "Post",
     kStillEditing},
    {"RollbackJournalDeletedThenDelete", true, FileFault::Deleted, "", "Delete", kNotDeleted},
};

// The file holds r1 and "later" when the table opens; the backup is of before, with r1 and r2.
class TableOverReplacedFile : public TableTest {
 protected:
  [[nodiscard]] const FileFaultCase& Case() const { return kFileFaultCases[GetParam().row]; }

  static QString File() { return TestDatabase::Folder() + QStringLiteral("/pictures.sqlite"); }

  // The names in the file at the path as another program reads it, in id order.
  static QString NamesInFile() {
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {File(), QStringLiteral("SELECT PicName FROM jpegpic ORDER BY id")});
    EXPECT_TRUE(sqlite.waitForFinished());
    return QString::fromUtf8(sqlite.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
        .join(QLatin1Char(' '));
  }

  static void RemoveLogAndIndex() {
    for (const char* suffix : {"-wal", "-shm"}) QFile::remove(File() + QLatin1String(suffix));
  }

  void Cause(FileFault fault, const QString& backup) {
    Database().Disconnect();  // the test's own connection would keep the log in use
    switch (fault) {
      case FileFault::CopiedOver: {
        RemoveLogAndIndex();
        QFile from(backup);
        QFile to(File());  // written in place, as cp does
        ASSERT_TRUE(from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly));
        ASSERT_EQ(to.write(from.readAll()), from.size());
        break;
      }
      case FileFault::MovedOver:
        RemoveLogAndIndex();
        ASSERT_EQ(std::rename(QFile::encodeName(backup).constData(),
                              QFile::encodeName(File()).constData()),
                  0);
        break;
      case FileFault::Deleted:
        RemoveLogAndIndex();
        ASSERT_TRUE(QFile::remove(File()));
        break;
      case FileFault::LogRemoved:
        RemoveLogAndIndex();
        break;
    }
  }
};

// The change reached no file at the path and was reported as stored: now nothing is sent, the
// user hears why and keeps the record; Refresh reads the file now at the path.
TEST_P(TableOverReplacedFile, WritesAreRefusedAndRefreshReadsTheFileNowThere) {
  const FileFaultCase& c = Case();
  const QString backup = SqliteBackupThenLaterChange(c.rollbackJournal);
  table->Open();
  RunAll(*table, c.before);
  Cause(c.fault, backup);

  EXPECT_EQ(MessageOf([&] { RunStep(*table, QString::fromUtf8(c.write)); }),
            StorageMessages::DatabaseFileReplaced(File()));
  EXPECT_EQ(table->State(), c.left.state);
  EXPECT_EQ(table->Modified(), c.left.modified);
  EXPECT_EQ(CurrentName(), c.left.name);
  EXPECT_EQ(table->RecordCount(), 2);

  RunStep(*table, QStringLiteral("Cancel"));
  const QString refreshFailure = MessageOf([&] { RunStep(*table, QStringLiteral("Refresh")); });
  switch (c.fault) {
    case FileFault::CopiedOver:
      // The old connection may not close, and no new one here can read the file then.
      EXPECT_EQ(refreshFailure, StorageMessages::DatabaseFileWrittenOver(File()));
      EXPECT_EQ(NamesInTable(*table), QStringLiteral("r1 later"));
      table->Close();
      EXPECT_EQ(NamesInFile(), QStringLiteral("r1 r2")) << "closing wrote the old log into it";
      break;
    case FileFault::MovedOver:
    case FileFault::LogRemoved: {
      // The backup's rows, or those the old log held: closing it saved them into the file.
      const QString rows =
          c.fault == FileFault::MovedOver ? QStringLiteral("r2") : QStringLiteral("mine2");
      EXPECT_EQ(refreshFailure, QString());
      EXPECT_EQ(NamesInTable(*table), QStringLiteral("r1 ") + rows);
      RunAll(*table, "First Edit Name=mine Post");
      EXPECT_EQ(NamesInFile(), QStringLiteral("mine ") + rows);
      break;
    }
    case FileFault::Deleted:
      EXPECT_NE(refreshFailure, QString()) << "the file now at the path has no table";
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(SQLite, TableOverReplacedFile,
                         ::testing::ValuesIn(OnEveryEngine(kFileFaultCases,
                                                           [](TestEngine engine, const auto&) {
                                                             return engine == TestEngine::SQLite;
                                                           })),
                         EngineRowName);

}  // namespace
