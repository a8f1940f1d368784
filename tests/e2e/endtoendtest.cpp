#include "endtoendtest.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

void EndToEndTest::SetUp() {
  session_ = std::make_unique<DesktopSession>();
  if (!session_->Unavailable().isEmpty()) GTEST_SKIP() << session_->Unavailable().toStdString();
  ASSERT_TRUE(folder_.isValid());
}

QProcessEnvironment EndToEndTest::WithoutDataSource() {
  QFile ini(folder_.filePath(QStringLiteral("odbc.ini")));
  EXPECT_TRUE(ini.open(QIODevice::WriteOnly));  // empty: no data source at all
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("ODBCINI"), ini.fileName());
  return environment;
}

QProcessEnvironment EndToEndTest::WithEmptyDatabase(TestEngine engine) {
  database_ = std::make_unique<TestDatabase>(engine);
  database_->CreatePictureTable();
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("ODBCINI"), TestDatabase::OdbcIniPath());
  return environment;
}

QString EndToEndTest::DatabasePath() const {
  return database_ ? TestDatabase::Folder() + QStringLiteral("/pictures.sqlite") : QString();
}

std::unique_ptr<RunningProgram> EndToEndTest::Start(const QProcessEnvironment& environment,
                                                    const QStringList& wrapper) {
  return std::make_unique<RunningProgram>(*session_, environment, wrapper);
}

QRect EndToEndTest::PlaceIn(const QRect& client, const AccessibleNode* node) {
  if (node == nullptr || !node->extents) return QRect();
  return node->extents->translated(-client.topLeft());
}

QByteArray EndToEndTest::StoredPictureBecomes(const QByteArray& expected) {
  QDeadlineTimer deadline(15000);
  QByteArray stored;
  do {
    stored = Database().Query(QStringLiteral("SELECT Pic FROM jpegpic")).at(0).at(0).toByteArray();
    if (stored == expected) break;
    QThread::msleep(100);
  } while (!deadline.hasExpired());
  return stored;
}
