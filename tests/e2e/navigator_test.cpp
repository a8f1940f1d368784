#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include "endtoendtest.h"
#include "qtprinters.h"

namespace {

// Controls by their accessible names: the navigator's buttons carry their hints.
const QString kNameBox = QStringLiteral("Picture name");
const QString kFirst = QStringLiteral("First record");
const QString kNext = QStringLiteral("Next record");
const QString kInsert = QStringLiteral("Insert record");
const QString kDelete = QStringLiteral("Delete record");
const QString kPost = QStringLiteral("Post edit");
const QString kCancel = QStringLiteral("Cancel edit");
const QString kRefresh = QStringLiteral("Refresh data");

class NavigatorBarTest : public EndToEndTest {
 protected:
  QStringList Sql(const QString& sql) {
    QProcess sqlite;
    // The program may hold the file's lock for a moment while it writes.
    sqlite.start(QStringLiteral("sqlite3"),
                 {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), DatabasePath(), sql});
    EXPECT_TRUE(sqlite.waitForFinished(20000) && sqlite.exitCode() == 0)
        << sql.toStdString() << ": " << sqlite.readAllStandardError().toStdString();
    return QString::fromUtf8(sqlite.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  }

  // The stored names once they equal the expected ones, or as they are at the time-out.
  QStringList StoredNamesBecome(const QStringList& expected) {
    QDeadlineTimer deadline(15000);
    QStringList names = Sql(QStringLiteral("select PicName from jpegpic order by id"));
    while (names != expected && !deadline.hasExpired()) {
      QThread::msleep(100);
      names = Sql(QStringLiteral("select PicName from jpegpic order by id"));
    }
    return names;
  }

  void Type(const QString& text) {
    session_->Run(QStringLiteral("xdotool"),
                  {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
  }

  // Waits until the button with this hint shows the enabled state asked for.
  bool ButtonBecomes(const RunningProgram& program, const QString& hint, bool enabled) {
    const auto matches = [&](const AccessibleNode& tree) {
      const AccessibleNode* node = tree.Find([&](auto& n) { return n.name == hint; });
      return node != nullptr && node->Has(QStringLiteral("enabled")) == enabled;
    };
    return matches(program.WaitForTree(matches));
  }
};

TEST_F(NavigatorBarTest, ClickingTheButtonsBrowsesAndChangesTheStoredRecords) {
  const QProcessEnvironment environment = WithEmptyDatabase();
  Sql(QStringLiteral("insert into jpegpic (PicName) values ('Harbour'), ('Orchard')"));
  auto program = Start(environment);
  const unsigned long window = program->WaitForWindow(kMainWindowTitle);
  ASSERT_NE(window, 0u) << program->StandardError().toStdString();
  ASSERT_TRUE(ButtonBecomes(*program, kNext, true));
  EXPECT_TRUE(ButtonBecomes(*program, "Prior record", false));

  Click(*program, kNext);
  EXPECT_TRUE(ButtonBecomes(*program, "Prior record", true));

  // Insert, name and post a record.
  Click(*program, kInsert);
  ASSERT_TRUE(ButtonBecomes(*program, kPost, true));
  Click(*program, kNameBox);
  Type(QStringLiteral("Quay"));
  Click(*program, kPost);
  EXPECT_EQ(StoredNamesBecome({"Harbour", "Orchard", "Quay"}),
            QStringList({"Harbour", "Orchard", "Quay"}));

  // A typed change that is cancelled stores nothing.
  Click(*program, kNameBox);
  Type(QStringLiteral("side"));
  ASSERT_TRUE(ButtonBecomes(*program, kCancel, true));
  Click(*program, kCancel);
  EXPECT_TRUE(ButtonBecomes(*program, kCancel, false));

  // Delete the current record after the confirmation.
  Click(*program, kDelete);
  const unsigned long confirm = program->WaitForWindow(QStringLiteral("Confirm"));
  ASSERT_NE(confirm, 0u);
  program->Key(confirm, QStringLiteral("Return"));
  EXPECT_EQ(StoredNamesBecome({"Harbour", "Orchard"}), QStringList({"Harbour", "Orchard"}));

  // Refresh reads what another user stored; a name typed after it extends the new value.
  Sql(QStringLiteral("update jpegpic set PicName = 'Harbor' where PicName = 'Harbour'"));
  Click(*program, kFirst);
  Click(*program, kRefresh);
  Click(*program, kNameBox);
  program->Key(window, QStringLiteral("End"));
  Type(QStringLiteral("s"));
  Click(*program, kPost);
  EXPECT_EQ(StoredNamesBecome({"Harbors", "Orchard"}), QStringList({"Harbors", "Orchard"}));

  // From the load button the arrows lead into the bar, where Right moves along the buttons
  // and Space clicks one: here Delete, whose confirmation Escape turns down.
  Click(*program, kNameBox);
  for (const char* keys : {"Tab", "Right", "Right", "Right", "Right", "Right", "Right", "space"}) {
    program->Key(window, QString::fromLatin1(keys));
  }
  const unsigned long refused = program->WaitForWindow(QStringLiteral("Confirm"));
  ASSERT_NE(refused, 0u);
  program->Key(refused, QStringLiteral("Escape"));
  EXPECT_EQ(StoredNamesBecome({"Harbors", "Orchard"}), QStringList({"Harbors", "Orchard"}));

  program->Key(window, QStringLiteral("alt+F4"));
  EXPECT_EQ(program->WaitForExit(), 0);
}

}  // namespace
