// The go-to box over real tables on every engine: the numbers it takes and those it refuses.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "browse/gotorecordbox.h"
#include "browsetest.h"
#include "dataset/sql/storagemessages.h"
#include "messageof.h"

namespace {

// One attempt to go to a record: the text typed and the state expected after the Return key. A
// refused number leaves the table on r2, where the fixture put it.
struct GoToCase {
  const char* name;
  const char* typed;
  const char* current;  // afterwards; the box starts on record 2
  const char* message;  // what the box says; empty when it closed
};

const GoToCase kGoToCases[] = {
    {"First", "1", "r1", ""},
    {"Last", "4", "r4", ""},
    {"BlanksAround", " 3 ", "r3", ""},
    {"Zero", "0", "r2", "Enter a number from 1 to 4"},
    {"PastTheCount", "5", "r2", "Enter a number from 1 to 4"},
    {"Negative", "-1", "r2", "Enter a number from 1 to 4"},
    {"NotANumber", "three", "r2", "Enter a number from 1 to 4"},
    {"Fraction", "2.5", "r2", "Enter a number from 1 to 4"},
    {"Empty", "", "r2", "Enter a number from 1 to 4"},
    {"HugeNumber", "99999999999999999999", "r2", "Enter a number from 1 to 4"},
};

// Fixture with the box open on record 2 of 4. Starting on neither the first nor the last record
// lets a refused number be told from a move to either end. The table moves before the box opens,
// so the number box starts at "2".
class GoToRecord : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    // A skip in the base SetUp leaves only that function, so it is checked again here before the
    // table is used.
    if (IsSkipped()) return;
    AddRecords(4);
    table->Open();
    table->Next();
    box = std::make_unique<GoToRecordBox>(*source, nullptr);
    box->Open();
  }
  void TearDown() override {
    // The box was built on the source, so it goes before the base takes its own things down.
    box.reset();
    BrowseTest::TearDown();
  }

  std::unique_ptr<GoToRecordBox> box;
};

class GoToRecordBounds : public GoToRecord {};

TEST_P(GoToRecordBounds, TakeANumberFromOneToTheCount) {
  const GoToCase& c = kGoToCases[GetParam().row];
  EXPECT_EQ(box->NumberBox().text(), QStringLiteral("2"));
  EXPECT_EQ(box->CountText(), QStringLiteral("of 4"));
  box->NumberBox().setText(QString::fromUtf8(c.typed));
  // Drops the events of the setup, so that Take returns only what the Return key caused.
  recorder->events.clear();
  QTest::keyClick(&box->NumberBox(), Qt::Key_Return);
  EXPECT_EQ(CurrentName().toStdString(), c.current);
  EXPECT_EQ(box->Message().toStdString(), c.message);
  EXPECT_EQ(box->isVisible(), *c.message != '\0');
  // A refusal must leave no event at all. Going from 2 to 4 passes a record, yet still counts as a
  // single scroll.
  EXPECT_EQ(recorder->Take(), QString::fromLatin1(*c.message ? "" : "dataset scroll"));
}

PIXHOLD_ON_EVERY_ENGINE(GoToRecordBounds, kGoToCases);

class GoToRecordBox_ : public GoToRecord {};

TEST_P(GoToRecordBox_, AFailingAutomaticPostReachesTheErrorBoxAndTheBoxStays) {
  RunAll(*table, "Edit Name=x");
  // The edited row is now gone from the database, so the post that going to record 4 sets off has
  // no row to change.
  DeleteCurrentRowElsewhere();
  box->NumberBox().setText(QStringLiteral("4"));
  QTest::keyClick(&box->NumberBox(), Qt::Key_Return);
  ASSERT_EQ(errors->messages.size(), 1u);
  EXPECT_EQ(errors->messages[0], StorageMessages::kRowChanged);
  EXPECT_EQ(CurrentName(), QStringLiteral("x"));
  EXPECT_TRUE(box->isVisible());
}

TEST_P(GoToRecordBox_, CountsWhatTheTableHoldsNow) {
  // An unposted insert already counts, giving 5. Cancel takes it back to 4 and Delete brings it to
  // 3, so the 4 typed below, valid when the box opened, is now refused.
  table->Insert();
  EXPECT_EQ(box->CountText(), QStringLiteral("of 5"));
  table->Cancel();
  table->Delete();
  EXPECT_EQ(box->CountText(), QStringLiteral("of 3"));
  box->NumberBox().setText(QStringLiteral("4"));
  box->Go();
  EXPECT_EQ(box->Message(), QStringLiteral("Enter a number from 1 to 3"));
}

TEST_P(GoToRecordBox_, OnATableWithoutRecordsSaysSoInsteadOfOpening) {
  box->close();
  while (!table->IsEmpty()) table->Delete();
  // A second box is needed because the fixture's own was opened while there were still records.
  GoToRecordBox empty(*source, nullptr);
  EXPECT_EQ(MessageOf([&] { empty.Open(); }), "The table has no records to go to");
  EXPECT_FALSE(empty.isVisible());
}

PIXHOLD_ON_EVERY_ENGINE(GoToRecordBox_);

}  // namespace
