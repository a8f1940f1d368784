// Database faults under an open table, on a MariaDB or PostgreSQL server of the test's own: a
// lost connection shows first at the next write (moves stay on the copy); a write whose
// connection died on the way is settled by reading the row on a new connection: reported as
// done when the row shows it, sent once more when the row shows it was not and the write cannot
// apply twice, else reported as not stored or of unknown outcome.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <map>
#include <optional>
#include <thread>

#include "datasetmessages.h"
#include "field.h"
#include "odbcconnection.h"
#include "odbcerror.h"
#include "odbcstatement.h"
#include "privateserver.h"
#include "socketproxy.h"
#include "tableconnection.h"
#include "tabletest.h"

namespace {

enum class Fault {
  ConnectionKilled,  // the server ends the table's connection (KILL CONNECTION)
  IdleTimeOut,       // the server drops the idle connection after wait_timeout
  ServerKilled,      // the server process dies (SIGKILL) and comes back later
  ServerStopped,     // the server shuts down and comes back later
  // The server takes no statement over max_allowed_packet and drops the connection while the
  // client is still sending it (MariaDB only: PostgreSQL has no such limit).
  PacketTooLarge,
};

bool OnEngine(Fault fault, TestEngine engine) {
  return fault != Fault::PacketTooLarge || engine == TestEngine::MariaDB;
}

// Whether the server is down until the test starts it again.
bool ServerGoesDown(Fault fault) {
  return fault == Fault::ServerKilled || fault == Fault::ServerStopped;
}

// A table on a private server that the test may kill and restart.
class TableOnOwnServer : public TableTest {
 protected:
  void SetUp() override {
    if (!TestDatabase::Unavailable(GetParam().engine).isEmpty()) {
      GTEST_SKIP() << TestDatabase::Unavailable(GetParam().engine).toStdString();
    }
    server.emplace(GetParam().engine);
    BeforeTestDatabase();
    TableTest::SetUp();
  }
  void TearDown() override {
    TableTest::TearDown();
    server.reset();  // also names the socket of before the server again
  }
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
    }
  }

  void BringServerBack() {
    server->Kill();  // tidies up after a crash caused from another thread
    server->Restart();
    Database().Disconnect();
  }

  // The names in the table's copy, first to last (moves only; the table is in browse state).
  QString TableNames() {
    QStringList names;
    for (table->First(); !table->Eof(); table->Next()) names.push_back(CurrentName());
    return names.join(QLatin1Char(' '));
  }

  std::optional<PrivateServer> server;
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
};

class TableAfterLostConnection : public TableOnOwnServer {
 protected:
  [[nodiscard]] const LostConnectionCase& Case() const {
    return kLostConnectionCases[GetParam().row];
  }
};

// The step runs on a new connection: at once when the server is still there (a write finds its
// row not stored and is sent again), else after an error and the server's return. While the
// server is down, a write's row cannot be read, so its outcome is unknown; a read gives the
// driver's own error.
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
      EXPECT_EQ(error.Message().startsWith(DataSetMessages::kWriteOutcomeUnknown), !read)
          << error.Message().toStdString();
      EXPECT_FALSE(error.SqlState().isEmpty());
    }
    EXPECT_EQ(table->State(), state);
    EXPECT_EQ(CurrentName(), name);
    EXPECT_EQ(table->RecordCount(), 2);
    BringServerBack();
  }
  RunStep(*table, QString::fromUtf8(Case().step));
  EXPECT_EQ(table->State(), DataSetState::dsBrowse);
  EXPECT_EQ(TableNames(), QString::fromUtf8(Case().tableAfter));
  EXPECT_EQ(StoredNames().join(QLatin1Char(' ')), QString::fromUtf8(Case().storedAfter));
}

INSTANTIATE_TEST_SUITE_P(Servers, TableAfterLostConnection,
                         ::testing::ValuesIn(OnServers(kLostConnectionCases)), EngineRowName);

struct NamedRow {
  const char* name;
};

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
  EXPECT_EQ(table->FieldByName(QStringLiteral("Pic")).AsBytes(), pictures[1]);
  RunStep(*table, QStringLiteral("Prior"));
  EXPECT_EQ(table->FieldByName(QStringLiteral("Pic")).AsBytes(), pictures[0]);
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
                             kDataSourceOptionsCases[GetParam().row].dataSource);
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
    {"PostOfInsert", "Insert Name=mine", "Post", "mine", &DataSetMessages::kWriteOutcomeUnknown,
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
  const QString failure = FailureOf([&] { RunStep(*table, QString::fromUtf8(c.write)); });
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

struct WriteInFlightCase {
  const char* name;
  Fault fault;  // ConnectionKilled, ServerKilled or PacketTooLarge
  Write write;  // of "mine" with its picture over r1, as a new record, or deleting r1
  qsizetype pictureBytes;
  // The first line of what the user hears (none: the write succeeded), the record as left,
  // and how often the write reached the table's trigger.
  const QString* message;
  RecordLeft left;
  int attempts;
};

const QString* const kUnknown = &DataSetMessages::kWriteOutcomeUnknown;
const QString* const kNotStored = &DataSetMessages::kWriteNotStored;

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
    // Sent again, and cut off again: not stored, and not sent a third time.
    {"LargePictureCutOffWhileSent", Fault::PacketTooLarge, Write::Update, 8 * 1024 * 1024,
     kNotStored, kStillEditing, 0},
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
  const bool held = Case().fault != Fault::PacketTooLarge;
  std::thread faulter([this, held] {
    if (held) FaultOnArrival(Case().fault);
  });
  const QString failure =
      FailureOf([&] { RunStep(*table, write == Write::Delete ? "Delete" : "Post"); });
  faulter.join();
  ASSERT_EQ(faulted, held) << "the write never reached the server: " << failure.toStdString();
  const QString* message = Case().message;
  EXPECT_EQ(failure.section(QLatin1Char('\n'), 0, 0), message != nullptr ? *message : QString());
  if (message != nullptr) {
    EXPECT_NE(failure.section(QLatin1Char('\n'), 1), QString()) << "the driver's text follows";
  }
  // The record as the user left it.
  const RecordLeft& left = Case().left;
  EXPECT_EQ(table->State(), left.state);
  EXPECT_EQ(table->Modified(), left.modified);
  EXPECT_EQ(CurrentName(), left.name);
  const QByteArray shown[] = {mine, old, QByteArray()};
  EXPECT_EQ(table->FieldByName(QStringLiteral("Pic")).AsBytes(), shown[int(left.picture)]);
  EXPECT_EQ(table->RecordCount(), left.records);
  if (Case().fault == Fault::ServerKilled) BringServerBack();
  if (!held) Database().Execute(QStringLiteral("SET GLOBAL max_allowed_packet = 268435456"));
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
    EXPECT_EQ(row.at(1).toByteArray(), versions.at(name))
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

}  // namespace
