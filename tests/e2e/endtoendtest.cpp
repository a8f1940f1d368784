#include "endtoendtest.h"

#include <QFile>
#include <QProcess>

void EndToEndTest::SetUp() {
  session_ = std::make_unique<DesktopSession>();
  if (!session_->Unavailable().isEmpty()) GTEST_SKIP() << session_->Unavailable().toStdString();
  ASSERT_TRUE(folder_.isValid());
}

QProcessEnvironment EndToEndTest::WithOdbcIni(const QByteArray& content) {
  QFile ini(folder_.filePath(QStringLiteral("odbc.ini")));
  EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write(content);
  ini.close();
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("ODBCINI"), ini.fileName());
  return environment;
}

QProcessEnvironment EndToEndTest::WithoutDataSource() { return WithOdbcIni(QByteArray()); }

QString EndToEndTest::DatabasePath() const {
  return folder_.filePath(QStringLiteral("pictures.sqlite"));
}

QProcessEnvironment EndToEndTest::WithEmptyDatabase() {
  QProcess sqlite;
  sqlite.setStandardInputFile(QStringLiteral(PIXHOLD_SOURCE_DIR "/schema/sqlite.sql"));
  sqlite.start(QStringLiteral("sqlite3"), {DatabasePath()});
  EXPECT_TRUE(sqlite.waitForFinished(20000) && sqlite.exitCode() == 0)
      << sqlite.readAllStandardError().toStdString();
  return WithOdbcIni("[mysql_test]\nDriver=SQLite3\nDatabase=" + DatabasePath().toUtf8() + "\n");
}

std::unique_ptr<RunningProgram> EndToEndTest::Start(const QProcessEnvironment& environment,
                                                    const QStringList& wrapper) {
  return std::make_unique<RunningProgram>(*session_, environment, wrapper);
}

QRect EndToEndTest::PlaceIn(const QRect& client, const AccessibleNode* node) {
  if (node == nullptr || !node->extents) return QRect();
  return node->extents->translated(-client.topLeft());
}
