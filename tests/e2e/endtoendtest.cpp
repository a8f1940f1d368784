#include "endtoendtest.h"

#include <QFile>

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
