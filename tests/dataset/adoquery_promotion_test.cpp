// A PostgreSQL primary with its streaming standby, reached in the fail-over form (both hosts,
// libpq's ports and target_session_attrs=read-write): the standby is promoted and the primary
// stopped between Edit and Post, between Posts, before a Delete or a Refresh, and while a Post
// is in the primary's hands; or the primary is stopped and the standby promoted only after a
// Post that found no server taking writes. The table goes on on the new primary; a write in
// flight is stored or the user hears that its outcome is not known (an insert: that it was not
// stored); either way nothing is lost and nothing is stored twice.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "dataset/field.h"
#include "dataset/sql/storagemessages.h"
#include "messageof.h"
#include "odbc/odbcconnection.h"
#include "odbc/odbcstatement.h"
#include "tabletest.h"
#include "teststandbypair.h"

namespace {

// When the fail-over strikes: before the step, or while the primary holds the step's write.
enum class Moment { BeforeStep, DuringStep };
// The order of the fail-over's two halves; the standby may be promoted only after the step, which
// then finds no server that takes writes.
enum class Order { PrimaryStoppedFirst, StandbyPromotedFirst, StandbyPromotedAfterStep };
// What the step tells the user at first.
enum class Outcome {
  Stored,           // nothing: it went through on the new primary
  NotStored,        // an insert not found on the new primary: the user posts it again
  Unknown,          // not known whether it was stored: the user cancels, refreshes, posts again
  UnknownOrStored,  // either of these two
};

struct PromotionCase {
  const char* name;
  const char* before;  // steps before the fail-over
  Moment moment;
  Order order;
  const char* step;    // the step that meets it
  const char* theirs;  // a statement of another client on the new primary first (or none)
  Outcome outcome;
  const char* stored;  // the names stored at the end, in name order
};

const PromotionCase kPromotionCases[] = {
    {"PostAfterEdit", "Edit Name=mine", Moment::BeforeStep, Order::PrimaryStoppedFirst, "Post",
     nullptr, Outcome::Stored, "mine r2"},
    {"PostBetweenPosts", "Edit Name=mine Post Next Edit Name=yours", Moment::BeforeStep,
     Order::PrimaryStoppedFirst, "Post", nullptr, Outcome::Stored, "mine yours"},
    {"PostOfInsert", "Insert Name=mine", Moment::BeforeStep, Order::PrimaryStoppedFirst, "Post",
     nullptr, Outcome::NotStored, "mine r1 r2"},
    {"Delete", "", Moment::BeforeStep, Order::PrimaryStoppedFirst, "Delete", nullptr,
     Outcome::Stored, "r2"},
    {"PostWhileNoPrimary", "Edit Name=mine", Moment::BeforeStep, Order::StandbyPromotedAfterStep,
     "Post", nullptr, Outcome::Unknown, "mine r2"},
    {"Refresh", "", Moment::BeforeStep, Order::PrimaryStoppedFirst, "Refresh",
     "UPDATE jpegpic SET PicName = 'theirs' WHERE PicName = 'r2'", Outcome::Stored, "r1 theirs"},
    // The held write ends with the primary. Whether the new primary is there when the table
    // reads the row again decides between the two outcomes.
    {"PostInFlightPrimaryStoppedFirst", "Edit Name=mine", Moment::DuringStep,
     Order::PrimaryStoppedFirst, "Post", nullptr, Outcome::UnknownOrStored, "mine r2"},
    {"PostInFlightStandbyPromotedFirst", "Edit Name=mine", Moment::DuringStep,
     Order::StandbyPromotedFirst, "Post", nullptr, Outcome::Stored, "mine r2"},
    {"InsertInFlightStandbyPromotedFirst", "Insert Name=mine", Moment::DuringStep,
     Order::StandbyPromotedFirst, "Post", nullptr, Outcome::NotStored, "mine r1 r2"},
    {"InsertInFlightPrimaryStoppedFirst", "Insert Name=mine", Moment::DuringStep,
     Order::PrimaryStoppedFirst, "Post", nullptr, Outcome::UnknownOrStored, "mine r1 r2"},
};

QString Sorted(QStringList names) {
  names.sort();
  return names.join(QLatin1Char(' '));
}

// The names in the table's copy, in name order (moves only; the table is in browse state).
QString NamesInTable(TADOQuery& table) {
  QStringList names;
  for (table.First(); !table.Eof(); table.Next()) {
    names.push_back(table.FieldByName(QStringLiteral("PicName")).AsString());
  }
  return Sorted(names);
}

class TableAcrossPromotion : public TableTest {
 protected:
  [[nodiscard]] const PromotionCase& Case() const { return kPromotionCases[GetParam().row]; }

  void SetUp() override {
    if (!TestStandbyPair::Unavailable().isEmpty()) {
      GTEST_SKIP() << TestStandbyPair::Unavailable().toStdString();
    }
    pair.emplace();
    TableTest::SetUp();
  }
  void TearDown() override {
    TableTest::TearDown();
    pair.reset();  // the stopped node becomes the new primary's standby
  }

  void FailOver(Order order) {
    const int primary = pair->Primary();
    const int standby = pair->Standby();
    if (order == Order::StandbyPromotedFirst) {
      pair->Promote(standby);
      pair->Halt(primary);
    } else {
      pair->Halt(primary);
      if (order == Order::PrimaryStoppedFirst) pair->Promote(standby);
    }
  }

  // As the message of an unknown outcome says: cancel, refresh, apply the change again if it is
  // missing (the write the stopped primary held never is there).
  void ApplyAgain() {
    RunAll(*table, "Cancel Refresh");
    EXPECT_FALSE(NamesInTable(*table).contains(QLatin1String("mine")))
        << "the write held by the stopped primary was stored";
    RunAll(*table, "First");
    RunAll(*table, Case().before);
    EXPECT_EQ(Run(Case().step), QString());
  }

  // Every write the table sends waits on the primary as it is now, never on a promoted standby
  // (they differ in their ports).
  void HoldWritesOnPrimary() {
    Database().Execute(
        QStringLiteral("CREATE FUNCTION hold() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                       "IF current_setting('port') = '%1' THEN PERFORM pg_sleep(60); END IF; "
                       "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END$$")
            .arg(pair->Port(pair->Primary())));
    Database().Execute(
        QStringLiteral("CREATE TRIGGER hold BEFORE INSERT OR UPDATE OR DELETE "
                       "ON jpegpic FOR EACH ROW EXECUTE FUNCTION hold()"));
  }

  // From another thread: waits for the write to arrive, then fails over.
  void FailOverOnArrival(Order order) {
    {
      OdbcConnection watcher(QStringLiteral("DSN=mysql_test"));
      QElapsedTimer waited;
      waited.start();
      for (;;) {
        if (waited.elapsed() > 30000) return;
        OdbcStatement statement(watcher);
        statement.Execute(
            QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                           "AND wait_event = 'PgSleep' AND pid <> pg_backend_pid()"));
        if (statement.Fetch()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    FailOver(order);
    failedOver = true;
  }

  // Runs the step; the first line of what the user heard (empty: nothing).
  QString Run(const char* step) {
    return MessageOf([&] { RunStep(*table, QString::fromUtf8(step)); })
        .section(QLatin1Char('\n'), 0, 0);
  }

  std::optional<TestStandbyPair> pair;
  std::atomic<bool> failedOver = false;
};

TEST_P(TableAcrossPromotion, NothingIsLostOrStoredTwice) {
  AddRecords(2);
  table->Open();
  RunAll(*table, Case().before);
  QString heard;
  if (Case().moment == Moment::BeforeStep) {
    FailOver(Case().order);
    Database().Disconnect();
    if (Case().theirs != nullptr) Database().Execute(QString::fromUtf8(Case().theirs));
    heard = Run(Case().step);
    if (Case().order == Order::StandbyPromotedAfterStep) pair->Promote(pair->Standby());
  } else {
    HoldWritesOnPrimary();
    std::thread failer([this] { FailOverOnArrival(Case().order); });
    heard = Run(Case().step);
    failer.join();
    ASSERT_TRUE(failedOver) << "the write never reached the primary: " << heard.toStdString();
    Database().Disconnect();
  }
  switch (Case().outcome) {
    case Outcome::Stored:
      EXPECT_EQ(heard, QString());
      break;
    case Outcome::NotStored:
      // Nothing of it reached the new primary: the user posts it again.
      EXPECT_EQ(heard, StorageMessages::kWriteNotStored);
      EXPECT_EQ(Run(Case().step), QString());
      break;
    case Outcome::Unknown:
      EXPECT_EQ(heard, StorageMessages::kWriteOutcomeUnknown);
      ApplyAgain();
      break;
    case Outcome::UnknownOrStored:
      if (heard.isEmpty()) break;
      EXPECT_EQ(heard, StorageMessages::kWriteOutcomeUnknown);
      ApplyAgain();
      break;
  }
  EXPECT_EQ(table->State(), DataSetState::dsBrowse);
  EXPECT_EQ(Sorted(StoredNames()), QString::fromUtf8(Case().stored)) << "lost or stored twice";
  table->Refresh();
  EXPECT_EQ(NamesInTable(*table), QString::fromUtf8(Case().stored))
      << "Refresh reads the new primary";
}

INSTANTIATE_TEST_SUITE_P(
    PgCluster, TableAcrossPromotion,
    ::testing::ValuesIn(OnEveryEngine(kPromotionCases,
                                      [](TestEngine engine, const PromotionCase&) {
                                        return engine == TestEngine::PostgreSQL;
                                      })),
    EngineRowName);

}  // namespace
