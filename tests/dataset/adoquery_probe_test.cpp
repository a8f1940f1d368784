// What the table learns of itself from the catalog at open (which columns the database fills,
// whether it takes writes) is about the table of the query's own database: a table of the same
// name in another database of the server, of another shape, changes nothing.
#include <gtest/gtest.h>

#include "dataset/field.h"
#include "messageof.h"
#include "tabletest.h"

namespace {

struct OtherTableCase {
  const char* name;
  // Made in the other database (%1): a jpegpic that, taken for the table's own, would make the
  // table read-only or its name a column the database fills.
  const char* other;
  const char* trigger;  // then on it, or nothing
};

const OtherTableCase kOtherTableCases[] = {
    {"ViewThatCannotBeUpdated",
     "CREATE VIEW %1.jpegpic AS SELECT DISTINCT 1 AS id, 'x' AS PicName, NULL AS Pic", nullptr},
    {"GeneratedNameAndTrigger",
     "CREATE TABLE %1.jpegpic (id INT PRIMARY KEY, PicName VARCHAR(50) AS ('theirs') VIRTUAL, "
     "Pic LONGBLOB, other INT)",
     "CREATE TRIGGER %1.shout BEFORE UPDATE ON %1.jpegpic FOR EACH ROW SET NEW.other = 1"},
};

class TableOfTheSameNameElsewhere : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    if (IsSkipped()) return;
    other_ = Database().Query(QStringLiteral("SELECT DATABASE()")).at(0).at(0).toString() +
             QStringLiteral("_other");
    DropOther();
    Database().Execute(QStringLiteral("CREATE DATABASE %1").arg(other_));
  }
  void TearDown() override {
    if (!other_.isEmpty()) DropOther();
    TableTest::TearDown();
  }
  void DropOther() { Database().Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(other_)); }

  QString other_;
};

TEST_P(TableOfTheSameNameElsewhere, LeavesTheTablesOwnShape) {
  const OtherTableCase& c = kOtherTableCases[GetParam().row];
  Database().Execute(QString::fromUtf8(c.other).arg(other_));
  if (c.trigger) Database().Execute(QString::fromUtf8(c.trigger).arg(other_));
  AddRecords(1);
  table->Open();
  EXPECT_TRUE(table->CanModify());
  EXPECT_FALSE(table->FieldByName(QStringLiteral("PicName")).ReadOnly());
  EXPECT_EQ(MessageOf([&] { RunAll(*table, "Edit Name=mine Post Insert Name=new Post"); }),
            QString());
  EXPECT_EQ(StoredNames().join(QLatin1Char(' ')), QStringLiteral("mine new"));
}

INSTANTIATE_TEST_SUITE_P(Engines, TableOfTheSameNameElsewhere,
                         ::testing::ValuesIn(OnEveryEngine(kOtherTableCases,
                                                           [](TestEngine engine,
                                                              const OtherTableCase&) {
                                                             return engine == TestEngine::MariaDB;
                                                           })),
                         EngineRowName);

}  // namespace
