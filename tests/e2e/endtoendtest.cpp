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

QRect EndToEndTest::PlaceOf(const RunningProgram& program, const QString& accessibleName) {
  if (const auto known = places_.constFind(accessibleName); known != places_.constEnd()) {
    return *known;
  }
  const auto named = [&](const AccessibleNode& node) {
    return node.name == accessibleName && node.extents && !node.extents->isEmpty() &&
           node.Has(QStringLiteral("showing"));
  };
  const AccessibleNode tree =
      program.WaitForTree([&](const AccessibleNode& root) { return root.Find(named) != nullptr; });
  const AccessibleNode* node = tree.Find(named);
  if (node == nullptr) return QRect();
  places_.insert(accessibleName, *node->extents);
  return *node->extents;
}

void EndToEndTest::Click(const RunningProgram& program, const QString& accessibleName) {
  const QRect place = PlaceOf(program, accessibleName);
  ASSERT_FALSE(place.isEmpty()) << "no control named " << accessibleName.toStdString();
  session_->Run(
      QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(place.center().x()),
       QString::number(place.center().y()), QStringLiteral("click"), QStringLiteral("1")});
}
