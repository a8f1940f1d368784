// Losing the database server under an open table: the write fails with the driver's text,
// the user's values stay, and the table goes on working on its copy.
#include <gtest/gtest.h>

#include <optional>

#include "field.h"
#include "odbcerror.h"
#include "privatemariadbserver.h"
#include "tablefixture.h"

namespace {

struct LossCase {
  const char* name;
  bool stopServer;  // else the server ends the table's connection
};

const LossCase kLossCases[] = {{"ConnectionKilled", false}, {"ServerStopped", true}};

class TableLosingServer : public TableTest {
 protected:
  // The skip comes first, so that no server is started for a test that cannot run. The private
  // server must be up before TableTest::SetUp, because the database made there goes to the server
  // that the environment names at that moment.
  void SetUp() override {
    if (!TestDatabase::Unavailable(TestEngine::MariaDB).isEmpty()) {
      GTEST_SKIP() << TestDatabase::Unavailable(TestEngine::MariaDB).toStdString();
    }
    if (Case().stopServer) server.emplace();
    TableTest::SetUp();
  }
  // The reverse of SetUp: the table and its database go while their server object still exists.
  void TearDown() override {
    TableTest::TearDown();
    server.reset();
  }
  [[nodiscard]] const LossCase& Case() const { return kLossCases[GetParam().row]; }

  void LoseServer() {
    if (server) {
      server->Stop();
      return;
    }
    // CONNECTION_ID() leaves out the connection that asks, so the one remaining row must be the
    // table's own; any other count ends LoseServer before it kills something else.
    const auto ids = Database().Query(QStringLiteral(
        "SELECT ID FROM information_schema.PROCESSLIST WHERE DB = DATABASE() AND ID <> "
        "CONNECTION_ID()"));
    ASSERT_EQ(ids.size(), 1u);
    Database().Execute(QStringLiteral("KILL CONNECTION %1").arg(ids[0][0].toLongLong()));
  }

  // Stays empty in the ConnectionKilled case, which is how LoseServer chooses between stopping and
  // killing.
  std::optional<PrivateMariaDbServer> server;
};

TEST_P(TableLosingServer, PostFailsClearlyAndKeepsTheValues) {
  AddRecords(2);
  table->Open();
  RunAll(*table, "Edit Name=mine");
  LoseServer();
  recorder->events.clear();
  EXPECT_THROW(table->Post(), EOdbcError);
  EXPECT_EQ(table->State(), TDataSetState::dsEdit);
  EXPECT_EQ(CurrentName(), QStringLiteral("mine"));
  EXPECT_TRUE(table->Modified());
  EXPECT_THROW(table->Next(), EOdbcError) << "leaving the record posts it";
  // The events were cleared after the loss, so these come from the failed Post and Next alone. A
  // "scroll" among them would mean that the cursor had moved in spite of the error.
  EXPECT_EQ(recorder->Take(), QStringLiteral("update update update"));
  // Cancel drops the edit, so the following Next has nothing to post and can move without the
  // server.
  table->Cancel();
  RunAll(*table, "Next");
  EXPECT_EQ(CurrentName(), QStringLiteral("r2"));
  EXPECT_THROW(table->Delete(), EOdbcError);
  EXPECT_EQ(table->RecordCount(), 2);
}

// The index i is how Case() finds its row in kLossCases again, so a case added to that table runs
// without a change here.
INSTANTIATE_TEST_SUITE_P(MariaDB, TableLosingServer, ::testing::ValuesIn([] {
                           std::vector<EngineRow> runs;
                           for (std::size_t i = 0; i < std::size(kLossCases); ++i) {
                             runs.push_back({TestEngine::MariaDB, i, kLossCases[i].name});
                           }
                           return runs;
                         }()),
                         EngineRowName);

}  // namespace
